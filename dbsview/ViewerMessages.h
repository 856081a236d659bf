#pragma once
// Where the viewer's usage, notices and start-up errors go. A GUI program has
// no console of its own: the text goes to the standard handle its starter gave
// it (a script's redirection, a test's capture), else to the console of the
// process that started it (a command prompt), else into a message box.

#include <windows.h>

#include <string>

enum class EViewerText
{
    Usage,  // standard output; information in a box
    Notice, // standard error; information in a box
    Error,  // standard error; an error box
};

void ShowViewerText(EViewerText kind, const std::wstring& strText, HWND hOwner = nullptr);

//! The platform's sentence for dwError, and the number: "Access is denied.
//! (error 5)"; "error 5" alone where the platform has no sentence.
std::wstring PlatformText(DWORD dwError);

//! "<what> \"<path>\": <PlatformText(dwError)>".
std::wstring PathErrorText(const std::wstring& strWhat, const std::wstring& strPath, DWORD dwError);
