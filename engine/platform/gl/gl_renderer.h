// Draws a DrawList through OpenGL ES 2 / WebGL 1 (nothing beyond those calls, so the browser
// build can use it as it is). Needs a current GL context for its whole life.
#pragma once

#include <cstddef>
#include <string>

#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine {

class GlRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shader and makes the buffers; false with the reason in error.
    bool init(std::string& error);
    // Uploads (or replaces) one of the textures; an empty image gives a transparent texture.
    void setTexture(Texture which, const Image& image);
    // The GL name of the texture (for a platform that fills it itself).
    unsigned textureName(Texture which) const { return textures_[size_t(which)]; }
    // Clears to the list's colour and draws its batches into a viewport of that many pixels.
    void draw(const DrawList& list, int width, int height);
    // Draw calls of the last draw.
    size_t drawCalls() const { return drawCalls_; }

private:
    unsigned program_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    unsigned textures_[2] = {0, 0};
    int uViewProjection_ = -1;
    int uTexture_ = -1;
    int aPosition_ = -1, aUv_ = -1, aColor_ = -1;
    size_t drawCalls_ = 0;
};

}  // namespace engine
