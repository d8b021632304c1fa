#pragma once

/**
    Lets the application's windows work on an X server that has no window manager
    (Xvfb, kiosk set-ups).

    JUCE only looks up, and never creates, the window-manager atoms (WM_PROTOCOLS,
    WM_DELETE_WINDOW and the like). Without a window manager they do not exist, so
    JUCE's windows would neither announce nor receive a close request. Called once
    before the toolkit starts, this creates those atoms and keeps a connection to the
    server open for the life of the process (a server resets its atoms when its last
    client disconnects). Without a display it does nothing.

    Threads: call from main() before anything else.
*/
void prepareWindowSystemForBareServers();
