// kvarchprobe <library file>
//
// Reads the header of an ELF or PE (Windows) library or executable and writes its
// machine type as one word on standard output:
//   I386   32-bit x86
//   AMD64  64-bit x86
//   IA64   Itanium
// Anything else (another machine, a file that is not a library, an unreadable file)
// writes UNKNOWN and exits with 1; a usage error exits with 2. Only the first bytes of
// the file are read, and every offset is checked against the file's size.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace
{
constexpr size_t maxHeaderBytes = 64 * 1024;

uint16_t read16 (const std::vector<unsigned char>& b, size_t at, bool bigEndian)
{
    return bigEndian ? (uint16_t) ((b[at] << 8) | b[at + 1]) : (uint16_t) (b[at] | (b[at + 1] << 8));
}

uint32_t read32le (const std::vector<unsigned char>& b, size_t at)
{
    return (uint32_t) b[at] | ((uint32_t) b[at + 1] << 8) | ((uint32_t) b[at + 2] << 16) | ((uint32_t) b[at + 3] << 24);
}

const char* elfMachine (const std::vector<unsigned char>& b)
{
    // e_ident: 0x7f 'E' 'L' 'F', class, data; e_type at 16, e_machine at 18.
    if (b.size() < 20)
        return nullptr;

    const bool bigEndian = b[5] == 2;
    if (b[5] != 1 && b[5] != 2)
        return nullptr;
    if (b[4] != 1 && b[4] != 2)
        return nullptr;

    const auto type = read16 (b, 16, bigEndian);
    constexpr uint16_t executable = 2, sharedObject = 3;
    if (type != executable && type != sharedObject)
        return nullptr;

    switch (read16 (b, 18, bigEndian))
    {
        case 3:  return "I386";
        case 50: return "IA64";
        case 62: return "AMD64";
        default: return nullptr;
    }
}

const char* peMachine (const std::vector<unsigned char>& b)
{
    // "MZ", the offset of the PE header at 0x3c, "PE\0\0", then the machine.
    if (b.size() < 0x40)
        return nullptr;

    const auto peOffset = (size_t) read32le (b, 0x3c);
    if (peOffset > b.size() - 6 || peOffset + 6 > b.size())
        return nullptr;
    if (std::memcmp (&b[peOffset], "PE\0\0", 4) != 0)
        return nullptr;

    switch (read16 (b, peOffset + 4, false))
    {
        case 0x014c: return "I386";
        case 0x0200: return "IA64";
        case 0x8664: return "AMD64";
        default:     return nullptr;
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: kvarchprobe <library file>\n");
        return 2;
    }

    std::ifstream in (argv[1], std::ios::binary);
    std::vector<unsigned char> bytes (maxHeaderBytes);
    if (in)
    {
        in.read (reinterpret_cast<char*> (bytes.data()), (std::streamsize) bytes.size());
        bytes.resize ((size_t) in.gcount());
    }
    else
    {
        bytes.clear();
    }

    const char* machine = nullptr;
    if (bytes.size() >= 4 && bytes[0] == 0x7f && bytes[1] == 'E' && bytes[2] == 'L' && bytes[3] == 'F')
        machine = elfMachine (bytes);
    else if (bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z')
        machine = peMachine (bytes);

    std::printf ("%s\n", machine != nullptr ? machine : "UNKNOWN");
    return machine != nullptr ? 0 : 1;
}
