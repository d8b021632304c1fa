#include <gtest/gtest.h>

#include "base/ProgramChangeKey.h"

TEST (ProgramChangeKey, PacksAndUnpacksEveryPart)
{
    struct Case { int program, msb, lsb, packed; };
    const Case cases[] = {
        { 0, 0, 0, 0 },                       // bank 0/0: the key is the program alone
        { 5, 0, 0, 5 },
        { 127, 0, 0, 127 },                   // highest program of the first bank
        { 0, 0, 1, 256 },                     // LSB steps by one bank
        { 0, 1, 0, 128 * 256 },               // MSB steps by 128 banks
        { 127, 0, 1, 256 + 127 },
        { 3, 2, 5, 3 + 256 * (2 * 128 + 5) },
        { 0, 127, 127, 16383 * 256 },         // highest bank
        { 127, 127, 127, 16383 * 256 + 127 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "program " << c.program << " MSB " << c.msb << " LSB " << c.lsb);

        const auto key = ProgramChangeKey::fromBankSelect (c.program, c.msb, c.lsb);
        EXPECT_EQ (key.getPacked(), c.packed);
        EXPECT_EQ (ProgramChangeKey (c.program, c.msb * 128 + c.lsb), key);

        const auto back = ProgramChangeKey::fromPacked (c.packed);
        EXPECT_EQ (back.getProgram(), c.program);
        EXPECT_EQ (back.getBank(), c.msb * 128 + c.lsb);
        EXPECT_EQ (back.getBankMsb(), c.msb);
        EXPECT_EQ (back.getBankLsb(), c.lsb);
    }
}

TEST (ProgramChangeKey, BankSelectValuesAreSevenBits)
{
    // A program change with no bank select reads as bank 0.
    EXPECT_EQ (ProgramChangeKey().getBank(), 0);
    EXPECT_EQ (ProgramChangeKey().getProgram(), 0);

    // Bank-select values above 127 wrap, as the controllers' seven bits do.
    EXPECT_EQ (ProgramChangeKey::bankFromBankSelect (128, 129), 1);
    EXPECT_EQ (ProgramChangeKey::bankFromBankSelect (127, 127), ProgramChangeKey::maxBank);
    EXPECT_EQ (ProgramChangeKey::msbOfBank (ProgramChangeKey::maxBank), 127);
    EXPECT_EQ (ProgramChangeKey::lsbOfBank (ProgramChangeKey::maxBank), 127);
    EXPECT_EQ (ProgramChangeKey::msbOfBank (200), 1);
    EXPECT_EQ (ProgramChangeKey::lsbOfBank (200), 72);

    // Order follows the packed number: bank first, then program.
    EXPECT_LT (ProgramChangeKey (127, 0), ProgramChangeKey (0, 1));
    EXPECT_NE (ProgramChangeKey (1, 0), ProgramChangeKey (0, 1));
}
