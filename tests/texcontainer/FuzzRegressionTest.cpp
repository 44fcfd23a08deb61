// Replays every input the fuzzer ever crashed on, and the committed fixtures, in every build
// (also the sanitizer one): each must load cleanly or be refused with a reason.
#include "support/TestPaths.h"
#include "texcontainer/Loader.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FuzzRegressions, StoredInputsLoadOrAreRefused)
{
    namespace fs = std::filesystem;
    const std::string root = vantorel::test::sourceDir() + "/tests/texcontainer/";
    int inputs = 0;
    for (const char *folder : {"fuzz/regressions", "data"}) {
        for (const fs::directory_entry &entry : fs::directory_iterator(root + folder)) {
            const std::string path = entry.path().string();
            if (!entry.is_regular_file() || entry.path().extension() == ".md" || entry.path().extension() == ".txt")
                continue;
            ++inputs;
            const texcontainer::LoadResult result = texcontainer::tryLoadFile(path);
            if (result.texture.empty())
                EXPECT_FALSE(result.error.empty()) << path;
            else
                EXPECT_EQ(result.error, "") << path;
        }
    }
    EXPECT_GE(inputs, 4);
}
