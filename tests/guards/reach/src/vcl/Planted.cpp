// Not built: the window reach check's fixture for the component layer, which moves and keeps data on its own
// windows: each line calls one function it has no use for, on a window that is not its own.
void Planted(HWND Other) {
    ::SetWindowLongW(Other, GWL_EXSTYLE, 0);
    ::GetLayeredWindowAttributes(Other, nullptr, nullptr, nullptr);
    ::WindowFromPoint(POINT{});
    ::SendMessageTimeoutW(Other, WM_NULL, 0, 0, 0, 100, nullptr);
    ::SendMessageCallbackW(Other, WM_NULL, 0, 0, nullptr, 0);
    ::ShowWindowAsync(Other, SW_SHOW);
    ::GetShellWindow();
    ::GetClassNameW(Other, nullptr, 0);
    ::IsWindow(Other);
}
