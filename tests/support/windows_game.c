/* A small Windows game window for the tests under Wine: titled with its own file name without
   ".exe", its client area of 320 x 240 painted in four quarters of the colours below, at the left
   edge that its command line gives (60 without one), until it is closed. */

#include <wchar.h>
#include <windows.h>

static const COLORREF quarters[4] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200), RGB(220, 220, 60)};

static void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    for (int i = 0; i < 4; ++i) {
        RECT quarter = {(i % 2) * client.right / 2, (i / 2) * client.bottom / 2, (i % 2 + 1) * client.right / 2,
                        (i / 2 + 1) * client.bottom / 2};
        HBRUSH brush = CreateSolidBrush(quarters[i]);
        FillRect(context, &quarter, brush);
        DeleteObject(brush);
    }
    EndPaint(window, &paint);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show)
{
    (void)previous;
    (void)show;
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(NULL, path, MAX_PATH);
    const wchar_t* name = wcsrchr(path, L'\\') ? wcsrchr(path, L'\\') + 1 : path;
    wchar_t title[MAX_PATH];
    wcsncpy(title, name, MAX_PATH - 1);
    title[MAX_PATH - 1] = 0;
    wchar_t* extension = wcsrchr(title, L'.');
    if (extension) *extension = 0;

    WNDCLASSW windowClass = {0};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
    windowClass.lpszClassName = L"CorvantaTestGame";
    RegisterClassW(&windowClass);
    RECT frame = {0, 0, 320, 240};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    const int left = commandLine[0] ? _wtoi(commandLine) : 60;
    CreateWindowW(L"CorvantaTestGame", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, 60, frame.right - frame.left,
                  frame.bottom - frame.top, NULL, NULL, instance, NULL);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
