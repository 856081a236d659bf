#include "Apartment.h"

#include <windows.h>
#include <objbase.h>

const wchar_t* CurrentApartmentName()
{
    APTTYPE aptType = APTTYPE_CURRENT;
    APTTYPEQUALIFIER aptQualifier = APTTYPEQUALIFIER_NONE;
    if (FAILED(::CoGetApartmentType(&aptType, &aptQualifier)) ||
        aptQualifier == APTTYPEQUALIFIER_IMPLICIT_MTA)
        return L"none";
    switch (aptType)
    {
    case APTTYPE_STA: return L"STA";
    case APTTYPE_MTA: return L"MTA";
    case APTTYPE_NA: return L"NA";
    case APTTYPE_MAINSTA: return L"MAINSTA";
    default: return L"none";
    }
}
