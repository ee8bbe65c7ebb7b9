// Not built: the window reach check's fixture. Each line calls one function the check lists for the
// application on a window that is not the unit's own; the check must name every one of them.
void Planted(HWND Other) {
    ::SetWindowLongW(Other, GWL_EXSTYLE, 0);
    ::SetWindowLongPtrW(Other, GWL_EXSTYLE, 0);
    ::SetLayeredWindowAttributes(Other, 0, 255, LWA_ALPHA);
    ::GetLayeredWindowAttributes(Other, nullptr, nullptr, nullptr);
    ::SetWindowPos(Other, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE);
    ::WindowFromPoint(POINT{});
    ::SendMessageTimeoutW(Other, WM_NULL, 0, 0, 0, 100, nullptr);
    ::SendMessageCallbackW(Other, WM_NULL, 0, 0, nullptr, 0);
    ::ShowWindowAsync(Other, SW_SHOW);
    ::SetForegroundWindow(Other);
    ::GetAncestor(Other, GA_ROOT);
    ::GetShellWindow();
    ::SetPropW(Other, L"Planted", nullptr);
    ::GetPropW(Other, L"Planted");
    ::RemovePropW(Other, L"Planted");
    ::IsWindow(Other);
    ::GetWindowLongW(Other, GWL_EXSTYLE);
    ::GetWindowLongPtrW(Other, GWL_EXSTYLE);
    ::GetWindowThreadProcessId(Other, nullptr);
    ::GetClassNameW(Other, nullptr, 0);
    ::GetWindowTextW(Other, nullptr, 0);
    ::GetParent(Other);
    ::IsWindowVisible(Other);
    ::IsIconic(Other);
}
