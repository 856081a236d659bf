#pragma once
// A built program's headers and import names, read from the file's bytes as
// the loader would find them (nothing is loaded or run).

#include <windows.h>

#include <string>
#include <vector>

struct CPeImage
{
    WORD wMachine = 0;
    DWORD dwTimeDateStamp = 0;
    WORD wOptionalMagic = 0;
    WORD wSubsystem = 0;
    //! Normal and delay-load imports, as the file spells them.
    std::vector<std::string> dlls;
};

//! Parses strBytes; false, with the reason in *pstrError, for anything that is
//! not a well-formed PE32+ image.
bool ParsePeImage(const std::string& strBytes, CPeImage* pImage, std::string* pstrError);
