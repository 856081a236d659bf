#pragma once
// Owners of GDI objects of the viewer's own.

#include <windows.h>

class CUniqueFont
{
public:
    CUniqueFont() = default;
    ~CUniqueFont() { Reset(); }
    CUniqueFont(const CUniqueFont&) = delete;
    CUniqueFont& operator=(const CUniqueFont&) = delete;

    HFONT Get() const { return m_hFont; }
    void Reset(HFONT hFont = nullptr)
    {
        if (m_hFont)
            ::DeleteObject(m_hFont); // fails only for a font still selected: none of ours is
        m_hFont = hFont;
    }

private:
    HFONT m_hFont = nullptr;
};
