#include "PeImage.h"

#include <cstring>

namespace
{
class CReader
{
public:
    explicit CReader(const std::string& strBytes) : m_strBytes(strBytes) {}

    template <typename T>
    bool Read(size_t ib, T* pValue) const
    {
        if (ib > m_strBytes.size() || m_strBytes.size() - ib < sizeof(T))
            return false;
        std::memcpy(pValue, m_strBytes.data() + ib, sizeof(T));
        return true;
    }

    bool ReadString(size_t ib, std::string* pstr) const
    {
        if (ib >= m_strBytes.size())
            return false;
        const size_t ibEnd = m_strBytes.find('\0', ib);
        if (ibEnd == std::string::npos)
            return false;
        pstr->assign(m_strBytes, ib, ibEnd - ib);
        return true;
    }

private:
    const std::string& m_strBytes;
};

//! File offset of an address inside one of the sections.
bool RvaToOffset(const std::vector<IMAGE_SECTION_HEADER>& sections, DWORD dwRva, size_t* pib)
{
    for (const IMAGE_SECTION_HEADER& section : sections)
    {
        const DWORD cbSpan = section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
        if (dwRva >= section.VirtualAddress && dwRva - section.VirtualAddress < cbSpan)
        {
            *pib = section.PointerToRawData + (dwRva - section.VirtualAddress);
            return true;
        }
    }
    return false;
}

template <typename TDescriptor>
bool ReadImportNames(const CReader& reader, const std::vector<IMAGE_SECTION_HEADER>& sections,
                     const IMAGE_DATA_DIRECTORY& directory, DWORD TDescriptor::*pdwName,
                     std::vector<std::string>* pDlls, std::string* pstrError)
{
    if (!directory.VirtualAddress)
        return true;
    size_t ib = 0;
    if (!RvaToOffset(sections, directory.VirtualAddress, &ib))
    {
        *pstrError = "import directory outside every section";
        return false;
    }
    // The table ends with an all-zero descriptor.
    for (;; ib += sizeof(TDescriptor))
    {
        TDescriptor descriptor;
        if (!reader.Read(ib, &descriptor))
        {
            *pstrError = "import table runs past the end of the file";
            return false;
        }
        const TDescriptor zero = {};
        if (std::memcmp(&descriptor, &zero, sizeof(zero)) == 0)
            return true;
        size_t ibName = 0;
        std::string strName;
        if (!RvaToOffset(sections, descriptor.*pdwName, &ibName) || !reader.ReadString(ibName, &strName))
        {
            *pstrError = "unreadable import name";
            return false;
        }
        pDlls->push_back(strName);
    }
}

// The names the structures' fields carry differ between SDKs; the offsets do not.
struct CImportDescriptor
{
    DWORD dwOriginalFirstThunk;
    DWORD dwTimeDateStamp;
    DWORD dwForwarderChain;
    DWORD dwName;
    DWORD dwFirstThunk;
};

struct CDelayImportDescriptor
{
    DWORD dwAttributes;
    DWORD dwName;
    DWORD dwModuleHandle;
    DWORD dwImportAddressTable;
    DWORD dwImportNameTable;
    DWORD dwBoundImportAddressTable;
    DWORD dwUnloadInformationTable;
    DWORD dwTimeDateStamp;
};
static_assert(sizeof(CImportDescriptor) == 20, "IMAGE_IMPORT_DESCRIPTOR is 20 bytes");
static_assert(sizeof(CDelayImportDescriptor) == 32, "IMAGE_DELAYLOAD_DESCRIPTOR is 32 bytes");
} // namespace

bool ParsePeImage(const std::string& strBytes, CPeImage* pImage, std::string* pstrError)
{
    const CReader reader(strBytes);
    IMAGE_DOS_HEADER dos;
    if (!reader.Read(0, &dos) || dos.e_magic != IMAGE_DOS_SIGNATURE)
    {
        *pstrError = "no MZ header";
        return false;
    }
    const size_t ibNt = static_cast<size_t>(dos.e_lfanew);
    DWORD dwSignature = 0;
    IMAGE_FILE_HEADER file;
    if (!reader.Read(ibNt, &dwSignature) || dwSignature != IMAGE_NT_SIGNATURE ||
        !reader.Read(ibNt + sizeof(DWORD), &file))
    {
        *pstrError = "no PE header";
        return false;
    }
    pImage->wMachine = file.Machine;
    pImage->dwTimeDateStamp = file.TimeDateStamp;

    const size_t ibOptional = ibNt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    if (!reader.Read(ibOptional, &pImage->wOptionalMagic))
    {
        *pstrError = "no optional header";
        return false;
    }
    IMAGE_OPTIONAL_HEADER64 optional;
    if (pImage->wOptionalMagic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        file.SizeOfOptionalHeader < sizeof(optional) || !reader.Read(ibOptional, &optional))
    {
        *pstrError = "not a PE32+ optional header";
        return false;
    }
    pImage->wSubsystem = optional.Subsystem;

    std::vector<IMAGE_SECTION_HEADER> sections(file.NumberOfSections);
    const size_t ibSections = ibOptional + file.SizeOfOptionalHeader;
    for (size_t i = 0; i < sections.size(); ++i)
    {
        if (!reader.Read(ibSections + i * sizeof(IMAGE_SECTION_HEADER), &sections[i]))
        {
            *pstrError = "section table runs past the end of the file";
            return false;
        }
    }

    pImage->dlls.clear();
    if (optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_IMPORT &&
        !ReadImportNames(reader, sections, optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT],
                         &CImportDescriptor::dwName, &pImage->dlls, pstrError))
        return false;
    if (optional.NumberOfRvaAndSizes > IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT &&
        !ReadImportNames(reader, sections, optional.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT],
                         &CDelayImportDescriptor::dwName, &pImage->dlls, pstrError))
        return false;
    return true;
}
