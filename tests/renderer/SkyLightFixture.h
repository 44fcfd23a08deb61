#pragma once

// The fixture of the sky-light tests: a context with the renderer's state, a SkyLight and an
// environment made from a radiance function.

#include "gpu/GlName.h"
#include "gpu/Texture.h"
#include "gpu/TextureReadback.h"
#include "renderer/CubeMapUpload.h"
#include "renderer/Renderer.h"
#include "renderer/SkyLight.h"
#include "renderer/TestEnvironments.h"
#include "renderer/UnitCube.h"
#include "support/GlContextTest.h"

#include <glad/gl.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vantorel::test::ibl {

// A sun inside a face, one across the +X/+Z edge and one next to a cube corner.
inline const Vec3 kSun{0.45, 0.35, -0.82};
inline const Vec3 kEdgeSun{0.71, 0.12, 0.69};
inline const Vec3 kCornerSun{-0.56, 0.6, 0.57};

class SkyLightTest : public GlContextTest {
protected:
    void SetUp() override
    {
        GlContextTest::SetUp();
        // What renderer set-up switches on for the life of the context.
        Renderer::enableContextState();
        fullscreenVao = VertexArrayName::generate();
    }

    void TearDown() override
    {
        skyLight.reset();
        environment.reset();
        fullscreenVao.reset();
        releaseCube();
        GlContextTest::TearDown();
    }

    // Uploads the environment and runs create(); `stored` gets the environment's texels.
    void createWith(const Radiance &radiance, int size, int supersample, CubeImage *stored = nullptr)
    {
        ASSERT_TRUE(uploadEnvironment(*environment, renderCube(size, radiance, supersample), stored));
        ASSERT_TRUE(skyLight->create(*environment, fullscreenVao));
    }

    std::vector<float> brdfTable() const
    {
        return readTextureFloats(skyLight->brdfLut, texcontainer::FORMAT_RG32_SFLOAT_PACK32);
    }

    std::unique_ptr<SkyLight> skyLight = std::make_unique<SkyLight>();
    std::unique_ptr<Texture> environment = std::make_unique<Texture>();
    VertexArrayName fullscreenVao;
};

} // namespace vantorel::test::ibl
