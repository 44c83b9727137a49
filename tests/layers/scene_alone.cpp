// A program made of every object of the scene library and nothing above it. It is built with
// the project, so a scene source that calls into the widgets, the settings file or the platform
// breaks the build here.
int main()
{
    return 0;
}
