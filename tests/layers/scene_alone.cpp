// A program made of every object of one layer's libraries and nothing above them: the scene's
// (scene_alone) or the platform's (platform_alone). It is built with the project, so a scene or
// platform source that calls into the widgets, the settings file or the run modes breaks the
// build here, as does a scene source that calls the platform.
int main()
{
    return 0;
}
