// Table sets for the tests of the steps after the shift prediction.
#pragma once

#include "NmrTestUtil.h"

namespace nmrtest {

// Tables of both nuclei whose one record (a silicon atom) matches no atom of
// the test molecules: every site keeps "not estimated" until the test sets
// its shift.
inline void WriteInertTables(const std::filesystem::path& folder)
{
    for (int16_t nucleus : {1, 7})
        WriteTables(folder, nucleus, "silyl\n1 1 0\nSi a0\n1 0 1\n*\n", "silyl\n1\nC 10\n*\n", TableForm::Text);
}

class WithInertTables : public InScratchFolder {
protected:
    void SetUp() override
    {
        InScratchFolder::SetUp();
        WriteInertTables(scratch_.Path());
    }
};

}  // namespace nmrtest
