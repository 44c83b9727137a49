/*
 * Replaces the RandR monitors on a screen with a given list: declare() fetches the screen's
 * outputs, clears the old monitors, adds one per area and then asks the server how many it has.
 */
#include "tools/RandrMonitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <string>

namespace RandrMonitors {

namespace {

void removeAll(Display* d, Window root)
{
    int count = 0;
    XRRMonitorInfo* old = XRRGetMonitors(d, root, False, &count);
    for (int i = 0; i < count; ++i)
        XRRDeleteMonitor(d, root, old[i].name);
    XRRFreeMonitors(old);
}

void add(Display* d, Window root, const Area& area, int index, RROutput output)
{
    // Room for one output or none, so outputs[0] may be written only when output is non-zero.
    XRRMonitorInfo* m = XRRAllocateMonitor(d, output ? 1 : 0);
    const std::string name = "MONITOR" + std::to_string(index);
    m->name = XInternAtom(d, name.c_str(), False);
    m->primary = index == 0;
    if (output)
        m->outputs[0] = output;
    m->x = area.x;
    m->y = area.y;
    m->width = area.width;
    m->height = area.height;
    // Millimetres: any plausible size will do.
    m->mwidth = area.width / 4;
    // With the division by 4, 1920 x 1080 pixels become 480 x 270 mm.
    m->mheight = area.height / 4;
    XRRSetMonitor(d, root, m);
    XRRFreeMonitors(m);
}

} // namespace

bool declare(Display* d, const std::vector<Area>& monitors)
{
    const Window root = DefaultRootWindow(d);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
    if (!resources || resources->noutput < 1) {
        XRRFreeScreenResources(resources);
        return false;
    }
    removeAll(d, root);
    for (size_t i = 0; i < monitors.size(); ++i)
        add(d, root, monitors[i], static_cast<int>(i), i == 0 ? resources->outputs[0] : 0);
    XRRFreeScreenResources(resources);
    // Waits until the server has handled the requests, so their X errors reach the error handler
    // before declare() returns.
    XSync(d, False);
    int count = 0;
    XRRFreeMonitors(XRRGetMonitors(d, root, False, &count));
    // Only the number is compared, not names or geometry.
    return count == static_cast<int>(monitors.size());
}

} // namespace RandrMonitors
