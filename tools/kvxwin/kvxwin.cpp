// kvxwin wait <name> <timeout ms> [pid]   exits 0 once a window titled <name> exists (1 on timeout)
// kvxwin close <name> [pid]                sends WM_DELETE_WINDOW to every window titled <name>
//                                          that accepts it (exit 0 when at least one did)
// kvxwin count <name> [pid]                prints how many windows are titled <name>
// kvxwin ids <name> [pid]                 prints the X ids of the windows titled <name>, one
//                                          line: a window that goes and one that comes under
//                                          the same title are told apart
// kvxwin shown <name> [pid]                prints how many windows titled <name> are on the
//                                          screen (mapped and viewable), not just created
// kvxwin key <name> <keys> [pid]           gives the first window titled <name> that is on the
//                                          screen the keyboard focus (else the first, once it
//                                          shows: a window that only exists cannot take it)
//                                          and types the keys, e.g.
//                                          "ctrl+s" (modifiers ctrl, shift, alt joined by "+")
// kvxwin focus <name> [pid]                gives the first window titled <name> that is on
//                                          the screen the keyboard focus without raising it,
//                                          as a window manager does when another window is
//                                          clicked; "-" for <name> takes the focus from every
//                                          window (as when another program takes it)
// kvxwin raise <name> [pid]                raises the first window titled <name> that is on
//                                          the screen, leaving the focus where it is
// kvxwin type <keys>                       types the keys into whichever window has the
//                                          keyboard focus, raising and focusing nothing:
//                                          an open menu stays open and takes them
// kvxwin click <name> <x> <y> [pid]        clicks the left button at (x, y) inside the first
//                                          window titled <name>, once it is on the screen
// kvxwin move <name> <x> <y> [pid]         moves the pointer to (x, y) inside the first window
//                                          titled <name>, pressing nothing
// kvxwin stack <name> [pid]               prints the titles of the top-level windows titled
//                                          <name> that are on the screen, one a line, from
//                                          the bottom of the stacking order to its top (the
//                                          last line is the window in front)
// kvxwin geometry <name> [pid]             prints "x y width height" of the first window
//                                          titled <name>, on the screen
// kvxwin above <name> <other> [pid]       exits 0 when a window titled <name> is on the screen
//                                          and stacked above every window titled <other>
//                                          that is (2 when either is not on the screen)
// kvxwin title <name> [pid]                prints the full title of the first window whose
//                                          title matches <name>
// kvxwin xdnd-drop <name> <x> <y> <pid|-1> <file>...
//                                          drops the files at (x, y) inside the first window
//                                          titled <name> as a file manager does, through the
//                                          X drag-and-drop protocol (XdndEnter, XdndPosition,
//                                          XdndDrop, the files as a text/uri-list selection);
//                                          exit 0 when the window took the drop, 3 when it
//                                          refused it (the drag then leaves), 1 on time-out
// kvxwin frame <title height> <name>     runs as a window manager of the plainest kind until
//                                          it is ended: each window titled <name> that asks
//                                          to be shown gets a frame with a title bar of that
//                                          height above it, the frame's top left corner where
//                                          the window asked to be (as the ICCCM's default
//                                          gravity says); the frame's size is put on the
//                                          window (_NET_FRAME_EXTENTS) 400 ms later, and
//                                          asked moves and sizes apply to the frame. Other windows
//                                          show as asked, unframed. It names itself on the
//                                          root (_NET_SUPPORTING_WM_CHECK) once it manages
//                                          the display
//
// <name> is a shell pattern ("Korvane4*", "*.gig", "*"): a title without wildcards
// matches itself only. With a pid, only windows whose _NET_WM_PID is that process count.
//
// Under Xvfb there is no window manager; this does what one would do when the user
// clicks a window's close button.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fnmatch.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Other programs on the same display create and destroy windows while the tree is
// walked: a window that is gone by the time its properties are read raises BadWindow,
// and Xlib's default handler would end this tool. Such a window simply doesn't match.
int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0;
}

std::string readTextProperty (Display* display, Window w, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::string text;

    // Any type: JUCE stores WM_NAME as UTF8_STRING, which XFetchName does not read.
    if (XGetWindowProperty (display, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
        && data != nullptr)
    {
        if (format == 8)
            text.assign (reinterpret_cast<char*> (data), count);
        XFree (data);
    }
    return text;
}

std::string windowName (Display* display, Window w)
{
    auto name = readTextProperty (display, w, XInternAtom (display, "_NET_WM_NAME", False));
    return name.empty() ? readTextProperty (display, w, XA_WM_NAME) : name;
}

long windowPid (Display* display, Window w)
{
    Atom pidAtom = XInternAtom (display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;

    if (XGetWindowProperty (display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success && data != nullptr)
    {
        if (count == 1 && format == 32)
            pid = (long) *reinterpret_cast<unsigned long*> (data);
        XFree (data);
    }
    return pid;
}

void collect (Display* display, Window w, const std::string& name, long pid, std::vector<Window>& found)
{
    const auto title = windowName (display, w);
    if (! title.empty() && fnmatch (name.c_str(), title.c_str(), 0) == 0 && (pid < 0 || windowPid (display, w) == pid))
        found.push_back (w);

    Window root = 0, parent = 0, *children = nullptr;
    unsigned int numChildren = 0;
    if (XQueryTree (display, w, &root, &parent, &children, &numChildren))
    {
        for (unsigned int i = 0; i < numChildren; ++i)
            collect (display, children[i], name, pid, found);
        if (children != nullptr)
            XFree (children);
    }
}

std::vector<Window> findWindows (Display* display, const std::string& name, long pid)
{
    std::vector<Window> found;
    collect (display, DefaultRootWindow (display), name, pid, found);
    return found;
}

/** Waits (at most 10 s) until the window is on the screen: a window that only exists
    cannot take the keyboard focus, so keys meant for it would go to another, and it
    is not yet where a click should land in it. */
void waitUntilViewable (Display* display, Window w)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    for (;;)
    {
        XWindowAttributes attributes {};
        if (! XGetWindowAttributes (display, w, &attributes) || attributes.map_state == IsViewable
            || std::chrono::steady_clock::now() > deadline)
            return;
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
}

/** The window of those found that keys and clicks go to: the first that is on the
    screen, or the first of all (which is then waited for) when none is yet. A pattern
    such as "*" also matches windows the program keeps hidden, which never show. */
Window firstShown (Display* display, const std::vector<Window>& windows)
{
    for (auto w : windows)
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable)
            return w;
    }
    return windows.front();
}

bool acceptsDelete (Display* display, Window w, Atom deleteAtom)
{
    Atom* protocols = nullptr;
    int count = 0;
    bool accepts = false;
    if (XGetWMProtocols (display, w, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            accepts = accepts || protocols[i] == deleteAtom;
        XFree (protocols);
    }
    return accepts;
}
// Presses and releases the keys of a "ctrl+shift+s" text through the XTest
// extension, as the keyboard would: the window with the focus receives them.
bool typeKeys (Display* display, const std::string& keys, int holdMs = 0,
               const std::function<bool()>& releaseEarly = {})
{
    std::vector<KeyCode> codes;
    size_t start = 0;

    while (start <= keys.size())
    {
        const auto end = std::min (keys.find ('+', start), keys.size());
        const auto part = keys.substr (start, end - start);
        KeySym sym = part == "ctrl" ? XK_Control_L : part == "shift" ? XK_Shift_L
                   : part == "alt" ? XK_Alt_L : XStringToKeysym (part.c_str());

        if (sym == NoSymbol)
            return false;

        const auto code = XKeysymToKeycode (display, sym);

        if (code == 0)
            return false;

        codes.push_back (code);
        start = end + 1;
    }

    for (auto code : codes)
        XTestFakeKeyEvent (display, code, True, CurrentTime);

    XSync (display, False);

    // Held keys stay down for that long (a program that reads the keyboard's state as
    // it starts sees them), whichever window has the focus.
    const auto releaseAt = std::chrono::steady_clock::now() + std::chrono::milliseconds (holdMs);
    while (std::chrono::steady_clock::now() < releaseAt && ! (releaseEarly && releaseEarly()))
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent (display, *it, False, CurrentTime);

    XSync (display, False);
    return true;
}

// The source side of the X drag-and-drop protocol, as a file manager plays it: a
// window of ours owns the XdndSelection and offers the files as "text/uri-list";
// the target asks for them (when the drag enters or when it is dropped) and answers
// each position with XdndStatus and the drop with XdndFinished.
class XdndSource
{
public:
    XdndSource (Display* d, Window t, const std::vector<std::string>& files)
        : display (d), target (t)
    {
        for (auto& file : files)
            uriList += "file://" + percentEncoded (file) + "\r\n";

        source = XCreateSimpleWindow (display, DefaultRootWindow (display), -10, -10, 1, 1, 0, 0, 0);
        XSelectInput (display, source, PropertyChangeMask);

        aware = XInternAtom (display, "XdndAware", False);
        enter = XInternAtom (display, "XdndEnter", False);
        position = XInternAtom (display, "XdndPosition", False);
        status = XInternAtom (display, "XdndStatus", False);
        leave = XInternAtom (display, "XdndLeave", False);
        drop = XInternAtom (display, "XdndDrop", False);
        finished = XInternAtom (display, "XdndFinished", False);
        selection = XInternAtom (display, "XdndSelection", False);
        actionCopy = XInternAtom (display, "XdndActionCopy", False);
        uriListType = XInternAtom (display, "text/uri-list", False);
        XSetSelectionOwner (display, selection, source, CurrentTime);
    }

    ~XdndSource()
    {
        XDestroyWindow (display, source);
        XSync (display, False);
    }

    /** The protocol version the target speaks (0: it takes no drops). */
    long targetVersion()
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        long version = 0;

        if (XGetWindowProperty (display, target, aware, 0, 1, False, AnyPropertyType, &type, &format, &count, &remaining, &data) == Success
            && data != nullptr)
        {
            if (count == 1 && format == 32)
                version = (long) *reinterpret_cast<unsigned long*> (data);
            XFree (data);
        }
        return version;
    }

    /** 0 dropped and finished, 3 refused, 1 no answer in time. */
    int dropAt (int rootX, int rootY)
    {
        const long version = std::min (targetVersion(), 5L);
        if (version < 3)
        {
            std::fprintf (stderr, "kvxwin: the window takes no drops (XdndAware %ld)\n", version);
            return 3;
        }

        send (enter, { (long) source, version << 24, (long) uriListType, 0, 0 });

        // The pointer comes in one pixel to the left and moves onto the point, as a
        // hand does: the target has asked for the files by the second position.
        bool accepted = false;
        for (int step = 0; step < 2; ++step)
        {
            const long x = rootX - 1 + step;
            send (position, { (long) source, 0, (x << 16) | (rootY & 0xffff), CurrentTime, (long) actionCopy });

            if (! waitFor (status, 10000, [&] (const XClientMessageEvent& e) { accepted = (e.data.l[1] & 1) != 0; }))
                return 1;

            serveFor (300);
        }

        if (! accepted)
        {
            send (leave, { (long) source, 0, 0, 0, 0 });
            XSync (display, False);
            std::fprintf (stderr, "kvxwin: the window refused the drag\n");
            return 3;
        }

        // The target may work on the files before it says it has finished.
        send (drop, { (long) source, 0, CurrentTime, 0, 0 });
        return waitFor (finished, 120000, [] (const XClientMessageEvent&) {}) ? 0 : 1;
    }

private:
    static std::string percentEncoded (const std::string& path)
    {
        static const char* hex = "0123456789ABCDEF";
        std::string out;
        for (unsigned char c : path)
        {
            if (std::isalnum (c) || std::strchr ("/-_.~", c) != nullptr)
            {
                out += (char) c;
            }
            else
            {
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
        }
        return out;
    }

    void send (Atom type, std::initializer_list<long> values)
    {
        XEvent event;
        std::memset (&event, 0, sizeof (event));
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (auto v : values)
            event.xclient.data.l[i++] = v;
        XSendEvent (display, target, False, NoEventMask, &event);
        XFlush (display);
    }

    /** Serves requests for the files until the target sends that message (or the
        time runs out). */
    bool waitFor (Atom type, int timeoutMs, const std::function<void (const XClientMessageEvent&)>& got)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (std::chrono::steady_clock::now() < deadline)
        {
            while (XPending (display) > 0)
            {
                XEvent event;
                XNextEvent (display, &event);

                if (event.type == SelectionRequest)
                    answer (event.xselectionrequest);
                else if (type != None && event.type == ClientMessage && event.xclient.message_type == type)
                {
                    got (event.xclient);
                    return true;
                }
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }

        if (type != None)
            std::fprintf (stderr, "kvxwin: no answer from the window\n");
        return false;
    }

    /** Serves requests for the files for that long. */
    void serveFor (int milliseconds)
    {
        waitFor (None, milliseconds, [] (const XClientMessageEvent&) {});
    }

    void answer (const XSelectionRequestEvent& request)
    {
        XEvent reply;
        std::memset (&reply, 0, sizeof (reply));
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;

        if (request.selection == selection && request.target == uriListType)
        {
            const Atom property = request.property != None ? request.property : request.target;
            XChangeProperty (display, request.requestor, property, uriListType, 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (uriList.data()), (int) uriList.size());
            reply.xselection.property = property;
        }

        XSendEvent (display, request.requestor, False, NoEventMask, &reply);
        XFlush (display);
    }

    Display* display;
    Window target;
    Window source = 0;
    std::string uriList;
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriListType;
};

/** The "frame" command: see the top of this file. Never returns unless the display
    already has a window manager (exit 1). */
int frameWindows (Display* display, int titleHeight, const std::string& name)
{
    const Window root = DefaultRootWindow (display);
    XSelectInput (display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync (display, False);

    const Window check = XCreateSimpleWindow (display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom extents = XInternAtom (display, "_NET_FRAME_EXTENTS", False);
    XChangeProperty (display, check, supporting, XA_WINDOW, 32, PropModeReplace, (const unsigned char*) &check, 1);
    XChangeProperty (display, root, supporting, XA_WINDOW, 32, PropModeReplace, (const unsigned char*) &check, 1);
    XSync (display, False);

    std::map<Window, Window> frames;   // window -> its frame
    // The windows framed whose frame's size is yet to be told, and when to tell it.
    std::map<Window, std::chrono::steady_clock::time_point> untold;

    for (;;)
    {
        const auto now = std::chrono::steady_clock::now();
        for (auto it = untold.begin(); it != untold.end();)
        {
            if (it->second > now)
            {
                ++it;
                continue;
            }
            const long border[4] = { 0, 0, titleHeight, 0 };   // left, right, top, bottom
            XChangeProperty (display, it->first, extents, XA_CARDINAL, 32, PropModeReplace, (const unsigned char*) border, 4);
            XFlush (display);
            it = untold.erase (it);
        }

        if (XPending (display) == 0)
        {
            pollfd connection { ConnectionNumber (display), POLLIN, 0 };
            ::poll (&connection, 1, 20);
            continue;
        }

        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapRequest)
        {
            const Window w = event.xmaprequest.window;
            if (auto framed = frames.find (w); framed != frames.end())
            {
                XMapWindow (display, w);
                XMapWindow (display, framed->second);
                continue;
            }
            XWindowAttributes a {};
            if (! XGetWindowAttributes (display, w, &a))
                continue;
            if (fnmatch (name.c_str(), windowName (display, w).c_str(), 0) != 0)
            {
                XMapWindow (display, w);
                continue;
            }
            const Window frame = XCreateSimpleWindow (display, root, a.x, a.y, (unsigned) a.width,
                                                      (unsigned) (a.height + titleHeight), 0, 0, 0x505050);
            XSelectInput (display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
            XAddToSaveSet (display, w);
            XReparentWindow (display, w, frame, 0, titleHeight);
            // Told a moment later, as a busy manager or program would learn it: the
            // window may be placed before it knows its frame.
            untold[w] = std::chrono::steady_clock::now() + std::chrono::milliseconds (400);
            XMapWindow (display, w);
            XMapRaised (display, frame);
            frames[w] = frame;
        }
        else if (event.type == ConfigureRequest)
        {
            const auto& r = event.xconfigurerequest;
            const auto framed = frames.find (r.window);
            if (framed == frames.end())
            {
                XWindowChanges changes {};
                changes.x = r.x;
                changes.y = r.y;
                changes.width = r.width;
                changes.height = r.height;
                changes.border_width = r.border_width;
                changes.sibling = r.above;
                changes.stack_mode = r.detail;
                XConfigureWindow (display, r.window, (unsigned) r.value_mask, &changes);
                continue;
            }
            XWindowAttributes f {}, a {};
            XGetWindowAttributes (display, framed->second, &f);
            XGetWindowAttributes (display, r.window, &a);
            const int x = (r.value_mask & CWX) != 0 ? r.x : f.x;
            const int y = (r.value_mask & CWY) != 0 ? r.y : f.y;
            const int width = (r.value_mask & CWWidth) != 0 ? r.width : a.width;
            const int height = (r.value_mask & CWHeight) != 0 ? r.height : a.height;
            XMoveResizeWindow (display, framed->second, x, y, (unsigned) width, (unsigned) (height + titleHeight));
            XMoveResizeWindow (display, r.window, 0, titleHeight, (unsigned) width, (unsigned) height);

            // The window learns its place on the screen from a synthetic event.
            XEvent told {};
            told.xconfigure.type = ConfigureNotify;
            told.xconfigure.display = display;
            told.xconfigure.event = r.window;
            told.xconfigure.window = r.window;
            told.xconfigure.x = x;
            told.xconfigure.y = y + titleHeight;
            told.xconfigure.width = width;
            told.xconfigure.height = height;
            XSendEvent (display, r.window, False, StructureNotifyMask, &told);
        }
        else if (event.type == UnmapNotify)
        {
            if (auto framed = frames.find (event.xunmap.window); framed != frames.end())
                XUnmapWindow (display, framed->second);
        }
        else if (event.type == DestroyNotify)
        {
            if (auto framed = frames.find (event.xdestroywindow.window); framed != frames.end())
            {
                XDestroyWindow (display, framed->second);
                frames.erase (framed);
                untold.erase (event.xdestroywindow.window);
            }
        }
        XFlush (display);
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: kvxwin wait <name> <timeout ms> [pid] | close <name> [pid] | count <name> [pid] | shown <name> [pid]"
                              " | key <name> <keys> [pid] | focus <name|-> [pid] | raise <name> [pid] | type <keys>"
                              " | click <name> <x> <y> [pid] | move <name> <x> <y> [pid]"
                              " | drag <name> <x> <y> <to x> <to y> [pid]"
                              " | geometry <name> [pid] | ids <name> [pid]"
                              " | title <name> [pid] | focused <name> [pid] | hold <keys> <ms> [until window name [pid]]"
                              " | xdnd-drop <name> <x> <y> <pid|-1> <file>... | frame <title height> <name>\n");
        return 2;
    }

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "kvxwin: no display\n");
        return 2;
    }

    XSetErrorHandler (ignoreXErrors);

    const std::string command = argv[1];

    if (command == "frame")
        return frameWindows (display, std::atoi (argv[2]), argc > 3 ? argv[3] : "*");
    const std::string name = argv[2];
    const int pidArgument = command == "drag" ? 7 : command == "click" || command == "move" || command == "xdnd-drop" ? 5
                                                   : command == "wait" || command == "key" || command == "above" ? 4 : 3;
    const long pid = argc > pidArgument ? std::atol (argv[pidArgument]) : -1;
    int status = 1;

    if (command == "wait")
    {
        const int timeoutMs = argc > 3 ? std::atoi (argv[3]) : 10000;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (! findWindows (display, name, pid).empty())
            {
                status = 0;
                break;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }
    else if (command == "close")
    {
        const Atom protocols = XInternAtom (display, "WM_PROTOCOLS", False);
        const Atom deleteAtom = XInternAtom (display, "WM_DELETE_WINDOW", False);

        for (auto w : findWindows (display, name, pid))
        {
            if (! acceptsDelete (display, w, deleteAtom))
                continue;

            XEvent event;
            std::memset (&event, 0, sizeof (event));
            event.xclient.type = ClientMessage;
            event.xclient.window = w;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteAtom;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, w, False, NoEventMask, &event);
            status = 0;
        }
        XFlush (display);
    }
    else if (command == "key")
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const auto windows = findWindows (display, name, pid);

        if (argc < 4 || windows.empty() || ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            std::fprintf (stderr, "kvxwin: no window or no XTest extension\n");
        }
        else
        {
            const auto target = firstShown (display, windows);
            waitUntilViewable (display, target);
            XRaiseWindow (display, target);
            XSetInputFocus (display, target, RevertToPointerRoot, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (200));   // the focus change arrives first
            status = typeKeys (display, argv[3]) ? 0 : 1;
        }
    }
    else if (command == "focus" && name == "-")
    {
        XSetInputFocus (display, None, RevertToNone, CurrentTime);
        XSync (display, False);
        status = 0;
    }
    else if (command == "focus" || command == "raise")
    {
        const auto windows = findWindows (display, name, pid);

        if (windows.empty())
        {
            std::fprintf (stderr, "kvxwin: no window titled %s\n", name.c_str());
        }
        else
        {
            const auto target = firstShown (display, windows);
            waitUntilViewable (display, target);

            if (command == "focus")
                XSetInputFocus (display, target, RevertToPointerRoot, CurrentTime);
            else
                XRaiseWindow (display, target);

            XSync (display, False);
            status = 0;
        }
    }
    else if (command == "move" || command == "click")
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const auto windows = findWindows (display, name, pid);

        if (argc < 5 || windows.empty() || ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            std::fprintf (stderr, "kvxwin: no window or no XTest extension\n");
        }
        else
        {
            const auto target = firstShown (display, windows);
            waitUntilViewable (display, target);
            int rootX = 0, rootY = 0;
            Window child = 0;
            XTranslateCoordinates (display, target, DefaultRootWindow (display),
                                   std::atoi (argv[3]), std::atoi (argv[4]), &rootX, &rootY, &child);

            if (command == "click")
            {
                XRaiseWindow (display, target);
                XSetInputFocus (display, target, RevertToPointerRoot, CurrentTime);
            }

            XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
            XSync (display, False);

            if (command == "click")
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (100));
                XTestFakeButtonEvent (display, 1, True, CurrentTime);
                XSync (display, False);
                std::this_thread::sleep_for (std::chrono::milliseconds (50));
                XTestFakeButtonEvent (display, 1, False, CurrentTime);
                XSync (display, False);
            }
            status = 0;
        }
    }
    else if (command == "drag")
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        const auto windows = findWindows (display, name, pid);

        if (argc < 7 || windows.empty() || ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
        {
            std::fprintf (stderr, "kvxwin: no window or no XTest extension\n");
        }
        else
        {
            int fromX = 0, fromY = 0, toX = 0, toY = 0;
            Window child = 0;
            XTranslateCoordinates (display, windows.front(), DefaultRootWindow (display),
                                   std::atoi (argv[3]), std::atoi (argv[4]), &fromX, &fromY, &child);
            XTranslateCoordinates (display, windows.front(), DefaultRootWindow (display),
                                   std::atoi (argv[5]), std::atoi (argv[6]), &toX, &toY, &child);
            XRaiseWindow (display, windows.front());
            XSetInputFocus (display, windows.front(), RevertToPointerRoot, CurrentTime);

            XTestFakeMotionEvent (display, -1, fromX, fromY, CurrentTime);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XSync (display, False);

            // A hand moves in steps: the window sees a drag, not a jump.
            const int steps = 20;
            for (int i = 1; i <= steps; ++i)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (40));
                XTestFakeMotionEvent (display, -1, fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps, CurrentTime);
                XSync (display, False);
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
            status = 0;
        }
    }
    else if (command == "geometry" || command == "title")
    {
        const auto windows = findWindows (display, name, pid);
        if (! windows.empty())
        {
            if (command == "title")
            {
                std::printf ("%s\n", windowName (display, windows.front()).c_str());
            }
            else
            {
                XWindowAttributes attributes;
                XGetWindowAttributes (display, windows.front(), &attributes);
                int rootX = 0, rootY = 0;
                Window child = 0;
                XTranslateCoordinates (display, windows.front(), DefaultRootWindow (display), 0, 0, &rootX, &rootY, &child);
                std::printf ("%d %d %d %d\n", rootX, rootY, attributes.width, attributes.height);
            }
            status = 0;
        }
    }
    else if (command == "type")
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        if (! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            std::fprintf (stderr, "kvxwin: no XTest extension\n");
        else
            status = typeKeys (display, name) ? 0 : 1;
    }
    else if (command == "hold")
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;

        // With a window name the keys go up as soon as such a window shows (of the
        // process given), so that they are held no longer than needed.
        const std::string until = argc > 4 ? argv[4] : "";
        const long untilPid = argc > 5 ? std::atol (argv[5]) : -1;
        auto windowShows = [&] { return ! until.empty() && ! findWindows (display, until, untilPid).empty(); };

        if (argc < 4 || ! XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor))
            std::fprintf (stderr, "kvxwin: no time given or no XTest extension\n");
        else
            status = typeKeys (display, name, std::max (0, std::atoi (argv[3])), windowShows) ? 0 : 1;
    }
    else if (command == "xdnd-drop")
    {
        const auto windows = findWindows (display, name, pid);

        if (argc < 7 || windows.empty())
        {
            std::fprintf (stderr, "kvxwin: no window or no files\n");
        }
        else
        {
            int rootX = 0, rootY = 0;
            Window child = 0;
            XTranslateCoordinates (display, windows.front(), DefaultRootWindow (display),
                                   std::atoi (argv[3]), std::atoi (argv[4]), &rootX, &rootY, &child);

            std::vector<std::string> files (argv + 6, argv + argc);
            XdndSource dragSource (display, windows.front(), files);
            status = dragSource.dropAt (rootX, rootY);
        }
    }
    else if (command == "above" && argc > 3)
    {
        // The root's children come bottom first: a window's place is that of the
        // top-level window holding it.
        const auto root = DefaultRootWindow (display);
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        std::vector<Window> stack;
        if (XQueryTree (display, root, &rootReturn, &parent, &children, &numChildren))
        {
            stack.assign (children, children + numChildren);
            if (children != nullptr)
                XFree (children);
        }

        const auto placeOf = [&] (Window w) -> long
        {
            for (;;)
            {
                Window r = 0, p = 0, *c = nullptr;
                unsigned int n = 0;
                if (! XQueryTree (display, w, &r, &p, &c, &n))
                    return -1;
                if (c != nullptr)
                    XFree (c);
                if (p == root || p == 0)
                    break;
                w = p;
            }
            const auto it = std::find (stack.begin(), stack.end(), w);
            return it == stack.end() ? -1 : (long) (it - stack.begin());
        };
        const auto shownPlaces = [&] (const std::string& title)
        {
            std::vector<long> places;
            for (auto w : findWindows (display, title, pid))
            {
                XWindowAttributes attributes {};
                if (XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable)
                    places.push_back (placeOf (w));
            }
            return places;
        };

        const auto upper = shownPlaces (name), lower = shownPlaces (argv[3]);
        if (upper.empty() || lower.empty())
            status = 2;
        else
            status = *std::max_element (upper.begin(), upper.end()) > *std::max_element (lower.begin(), lower.end()) ? 0 : 1;
    }
    else if (command == "ids")
    {
        std::string ids;
        for (auto w : findWindows (display, name, pid))
            ids += (ids.empty() ? "" : " ") + std::to_string ((unsigned long) w);
        std::printf ("%s\n", ids.c_str());
        status = 0;
    }
    else if (command == "stack")
    {
        // The root's children come in stacking order, bottom first.
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int numChildren = 0;
        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &numChildren))
        {
            for (unsigned int i = 0; i < numChildren; ++i)
            {
                std::vector<Window> inside;
                collect (display, children[i], name, pid, inside);
                XWindowAttributes attributes {};
                if (! inside.empty() && XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
                    std::printf ("%s\n", windowName (display, inside.front()).c_str());
            }
            if (children != nullptr)
                XFree (children);
        }
        status = 0;
    }
    else if (command == "count")
    {
        std::printf ("%zu\n", findWindows (display, name, pid).size());
        status = 0;
    }
    else if (command == "focused")
    {
        // 0 when the keyboard's focus lies in a window titled name (or one inside it).
        Window focus = None;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        const auto windows = findWindows (display, name, pid);
        status = 1;

        for (Window w = focus; w != None && w != PointerRoot && status != 0;)
        {
            if (std::find (windows.begin(), windows.end(), w) != windows.end())
                status = 0;

            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;

            if (! XQueryTree (display, w, &root, &parent, &children, &count))
                break;

            if (children != nullptr)
                XFree (children);

            w = parent == root ? None : parent;
        }
    }
    else if (command == "shown")
    {
        size_t shown = 0;
        for (auto w : findWindows (display, name, pid))
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable)
                ++shown;
        }
        std::printf ("%zu\n", shown);
        status = 0;
    }

    XCloseDisplay (display);
    return status;
}
