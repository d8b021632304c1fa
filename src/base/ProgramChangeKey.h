#pragma once

/**
    The number under which a program change is assigned to a rackspace variation or a
    song part, and stored in gig and setlist files: program + 256 x bank, with
    bank = MSB x 128 + LSB (the two bank-select controllers, 0 and 32).

    The program takes the low eight bits and the bank the sixteen above them; a bank
    splits into its MSB (bits 7..13) and LSB (bits 0..6). Every place that packs or
    unpacks a program-change number goes through this type.

    A plain value: any thread, no allocation.
*/
class ProgramChangeKey
{
public:
    /** The step of one bank in a packed key. */
    static constexpr int programsPerBank = 256;

    /** The highest bank (MSB 127, LSB 127). */
    static constexpr int maxBank = 128 * 128 - 1;

    /** Program 0 of bank 0. */
    constexpr ProgramChangeKey() noexcept = default;

    /** The key of a program in a bank (neither is limited: callers that take numbers
        from outside clamp them first). */
    constexpr ProgramChangeKey (int program, int bank) noexcept
        : packed (program + programsPerBank * bank) {}

    /** The key of a program in the bank that these bank-select values give (each of
        them is taken modulo 128). */
    static constexpr ProgramChangeKey fromBankSelect (int program, int msb, int lsb) noexcept
    {
        return { program, bankFromBankSelect (msb, lsb) };
    }

    /** The key a packed number stands for. */
    static constexpr ProgramChangeKey fromPacked (int packedKey) noexcept
    {
        ProgramChangeKey key;
        key.packed = packedKey;
        return key;
    }

    /** The bank that bank-select values give: MSB x 128 + LSB, each taken modulo 128. */
    static constexpr int bankFromBankSelect (int msb, int lsb) noexcept   { return (msb & 0x7f) * 128 + (lsb & 0x7f); }

    /** The bank-select values of a bank. */
    static constexpr int msbOfBank (int bank) noexcept   { return (bank >> 7) & 0x7f; }
    static constexpr int lsbOfBank (int bank) noexcept   { return bank & 0x7f; }

    /** The packed number, as maps and files keep it. */
    constexpr int getPacked() const noexcept     { return packed; }

    constexpr int getProgram() const noexcept    { return packed & 0xff; }
    constexpr int getBank() const noexcept       { return (packed >> 8) & 0xffff; }
    constexpr int getBankMsb() const noexcept    { return msbOfBank (getBank()); }
    constexpr int getBankLsb() const noexcept    { return lsbOfBank (getBank()); }

    constexpr bool operator== (const ProgramChangeKey& other) const noexcept   { return packed == other.packed; }
    constexpr bool operator!= (const ProgramChangeKey& other) const noexcept   { return packed != other.packed; }
    constexpr bool operator< (const ProgramChangeKey& other) const noexcept    { return packed < other.packed; }

private:
    int packed = 0;
};
