#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

// Which sample of a resting view's running mean a frame draws (docs/post-processing.md): the
// first after any change of what the picture depends on, one more while nothing changes, until
// `samples` are in; then the mean is complete and held. With one sample every frame is a first.
class SampleCounter {
public:
    // What the picture depends on besides the scene's own data; any change restarts the mean.
    struct Inputs {
        glm::mat4 view{1.0f};
        // The camera's, before the jitter: its field of view and aspect ratio.
        glm::mat4 projection{1.0f};
        int width = 0;
        int height = 0;
        // Lighting precomputes run so far: keys 1 and 2 re-run it for either environment.
        std::uint32_t environmentRuns = 0;
        std::uint8_t environment = 0;
        std::uint8_t antiAliasing = 0;
        glm::vec3 lightDirection{0.0f};
        glm::vec3 lightColor{0.0f};
        float lightIntensity = 0.0f;
        // Samples the mean takes; 1 turns accumulation off.
        unsigned samples = 1;

        bool operator==(const Inputs &other) const;
    };

    // The sample (1 for the first) the frame with these inputs draws.
    unsigned advance(const Inputs &inputs);
    // Whether the last advance found the mean complete: the frame only shows it again.
    bool held() const { return complete; }
    // The next frame is a first sample whatever its inputs: the mean's target was rebuilt.
    void restart();

    // The last advance's sample; 0 before the first frame and after a restart.
    unsigned sample = 0;

private:
    Inputs last;
    bool complete = false;
};
