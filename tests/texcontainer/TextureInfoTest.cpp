/*
 * Holds the loader, the writers and the text report to files committed in the source tree. Each
 * entry of kFixtures is rebuilt from its shape and a seed, compared with the loaded file, and
 * written again to compare byte for byte. The same files then go through printTextureInfo, whose
 * output must equal texinfo.txt, and printTextureFiles is checked for its streams and exit code.
 */
#include "ContainerBytes.h"

#include "support/TestPaths.h"
#include "texcontainer/Loader.h"
#include "texcontainer/TextureInfo.h"
#include "texcontainer/Writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace texcontainer;

namespace {

std::string fixtureDir() { return vantorel::test::sourceDir() + "/tests/texcontainer/data/"; }

std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The committed files under tests/texcontainer/data (also fuzz seeds). Regenerate them with
// VANTOREL_UPDATE_FIXTURES=1 after a deliberate change to a writer.
const tctest::TextureShape kFixtures[] = {
    {"cube.ktx", TARGET_CUBE, FORMAT_RGBA8_UNORM_PACK8, {2, 2, 1}, 1, 6, 2},
    {"array.dds", TARGET_2D_ARRAY, FORMAT_RGBA_DXT1_UNORM_BLOCK8, {4, 4, 1}, 2, 1, 1},
    {"bgra.dds", TARGET_2D, FORMAT_BGRA8_UNORM_PACK8, {3, 2, 1}, 1, 1, 2},
    {"volume.kmg", TARGET_3D, FORMAT_R8_UNORM_PACK8, {2, 2, 2}, 1, 1, 2},
};

} // namespace

TEST(TextureInfo, Fnv1a64KnownVectors)
{
    EXPECT_EQ(fnv1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a64("a", 1), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a64("foobar", 6), 0x85944171f73967e8ull);
}

TEST(TextureInfo, CommittedFixturesAreWhatOurWritersWrite)
{
    // Being set is what counts, so even VANTOREL_UPDATE_FIXTURES=0 rewrites the files. This test
    // does not rewrite texinfo.txt.
    const bool update = std::getenv("VANTOREL_UPDATE_FIXTURES") != nullptr;
    // The seed follows the position in kFixtures, so inserting or reordering entries changes the
    // expected texels of those after it.
    std::uint32_t seed = 1;
    for (const tctest::TextureShape &f : kFixtures) {
        const TextureData t = tctest::makeTexture(f, seed++);
        const std::string path = fixtureDir() + f.name;
        if (update) {
            ASSERT_TRUE(saveFile(t, path));
        }
        const LoadResult loaded = tryLoadFile(path);
        EXPECT_TRUE(loaded.texture == t) << f.name << ": " << loaded.error;
        // The raw bytes are compared too, because equal textures would not reveal a changed header
        // or padding.
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::uint8_t> written;
        if (loaded.container == Container::Dds)
            written = saveDds(t);
        else if (loaded.container == Container::Ktx)
            written = saveKtx(t);
        else
            written = saveKmg(t);
        EXPECT_EQ(bytes, written) << f.name;
    }
}

TEST(TextureInfo, ReportMatchesTheCheckedInText)
{
    // All reports go into one stream in the order of kFixtures, which has to match the order in
    // texinfo.txt.
    std::ostringstream out;
    for (const tctest::TextureShape &f : kFixtures) {
        const LoadResult loaded = tryLoadFile(fixtureDir() + f.name);
        ASSERT_FALSE(loaded.texture.empty()) << f.name << ": " << loaded.error;
        printTextureInfo(out, f.name, loaded.container, loaded.texture);
    }
    EXPECT_EQ(out.str(), readText(fixtureDir() + "texinfo.txt"));
}

TEST(TextureInfo, FailuresGoToTheErrorStreamAndTheExitCode)
{
    std::ostringstream out, err;
    const std::string good = fixtureDir() + "volume.kmg";
    const std::string notTexture = fixtureDir() + "texinfo.txt";
    // A bad file does not end the run: the good one is still printed, both failures are reported
    // in argument order, and the result is 1.
    EXPECT_EQ(printTextureFiles({good, "missing.ktx", notTexture}, out, err), 1);
    EXPECT_EQ(err.str(), "error: missing.ktx: cannot open file\nerror: " + notTexture + ": not a DDS, KMG or KTX 1 file\n");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.str().rfind("file: " + good + "\ncontainer: KMG\n", 0), 0u);

    std::ostringstream out2, err2;
    EXPECT_EQ(printTextureFiles({good}, out2, err2), 0);
    EXPECT_EQ(err2.str(), "");
}
