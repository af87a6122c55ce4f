/*
 * Draws lists of textured, coloured quads with one shader program, one vertex buffer refilled per
 * draw and one fixed index buffer. init() has to succeed before draw(), since it builds the
 * program, the indices and placeholder textures; setTexture() can then swap in real images at any
 * time between draws. draw() walks the passes in order, sets each one's matrix and issues one call
 * per batch. With depth testing off, that order alone decides what covers what.
 */
#include "engine/platform/gl/gl_renderer.h"

#include <GLES2/gl2.h>

#include <vector>

namespace engine {

namespace {

// The attribute and uniform names must match the strings init() looks up, or their locations come
// back as -1.
const char* kVertexShader = R"(
attribute vec3 aPosition;
attribute vec2 aUv;
attribute vec4 aColor;
uniform mat4 uViewProjection;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Texture and vertex colour are both premultiplied by alpha.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    gl_FragColor = texture2D(uTexture, vUv) * vColor;
}
)";

// Returns 0 on failure, with the driver's log in error and the shader object already deleted, so
// the caller has nothing to free for it.
GLuint compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlRenderer::~GlRenderer() {
    if (program_) glDeleteProgram(program_);
    if (vertexBuffer_) glDeleteBuffers(1, &vertexBuffer_);
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    for (GLuint& t : textures_)
        if (t) glDeleteTextures(1, &t);
}

bool GlRenderer::init(std::string& error) {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is just marked for deletion here and goes away together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program_, sizeof log - 1, nullptr, log);
        error = std::string("shader program: ") + log;
        // program_ keeps its name after a failed link, and the destructor deletes it.
        return false;
    }
    uViewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    uTexture_ = glGetUniformLocation(program_, "uTexture");
    aPosition_ = glGetAttribLocation(program_, "aPosition");
    aUv_ = glGetAttribLocation(program_, "aUv");
    aColor_ = glGetAttribLocation(program_, "aColor");

    // Every batch uses the same index pattern: two triangles per quad.
    std::vector<uint16_t> indices(size_t(kMaxQuadsPerBatch) * 6);
    // Quad 1 gets 4, 5, 6 and 6, 7, 4, so its four vertices must be stored in order around the
    // outline. Indices are 16-bit, which limits kMaxQuadsPerBatch to 16384: the last corner is
    // then 16383 * 4 + 3 = 65535.
    for (uint32_t q = 0; q < kMaxQuadsPerBatch; ++q) {
        uint16_t b = uint16_t(q * 4);
        uint16_t* i = &indices[size_t(q) * 6];
        i[0] = b, i[1] = uint16_t(b + 1), i[2] = uint16_t(b + 2), i[3] = uint16_t(b + 2), i[4] = uint16_t(b + 3),
        i[5] = b;
    }
    glGenBuffers(1, &indexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &vertexBuffer_);
    // Until real images arrive, both textures hold one transparent pixel, so draw() has something
    // complete to bind.
    Image empty;
    setTexture(Texture::Atlas, empty);
    setTexture(Texture::Font, empty);
    GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        error = "GL error " + std::to_string(e) + " while setting up";
        return false;
    }
    return true;
}

void GlRenderer::setTexture(Texture which, const Image& image) {
    GLuint& t = textures_[size_t(which)];
    // The name is made once and kept when the image is replaced, so a value from textureName()
    // stays valid.
    if (!t) glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // No mipmaps are uploaded, and GL's default minifying filter needs them; without this line the
    // texture would count as incomplete. ES 2 also requires the edge clamping below for sizes that
    // are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.rgba.empty()) {
        const uint8_t clear[4] = {0, 0, 0, 0};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, clear);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.rgba.data());
    }
}

void GlRenderer::draw(const DrawList& list, int width, int height) {
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(list.clearColor.r, list.clearColor.g, list.clearColor.b, list.clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT);
    drawCalls_ = 0;
    // The clear and the counter reset come first, so an empty list still gives a plain background
    // and zero draw calls.
    if (list.vertices.empty()) return;

    glEnable(GL_BLEND);
    // The source colour is already multiplied by its alpha: half-transparent red (0.5, 0, 0, 0.5)
    // over white gives (1, 0.5, 0.5).
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(Vertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glEnableVertexAttribArray(GLuint(aPosition_));
    glEnableVertexAttribArray(GLuint(aUv_));
    glEnableVertexAttribArray(GLuint(aColor_));

    // Starts at no texture, so the first batch binds its own whatever setTexture() or other GL
    // code left bound.
    int bound = -1;
    for (const DrawPass& pass : list.passes) {
        glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, pass.viewProjection.m);
        for (uint32_t b = pass.firstBatch; b < pass.firstBatch + pass.batchCount; ++b) {
            const DrawBatch& batch = list.batches[b];
            if (int(batch.texture) != bound) {
                bound = int(batch.texture);
                glBindTexture(GL_TEXTURE_2D, textures_[size_t(batch.texture)]);
            }
            // Without a base vertex in this API, each batch points the attributes at its quads.
            const char* base = reinterpret_cast<const char*>(size_t(batch.firstQuad) * 4 * sizeof(Vertex));
            // These pointers are byte offsets into the bound vertex buffer. A batch with firstQuad
            // 3 starts at vertex 12, and index 0 then reads that vertex.
            glVertexAttribPointer(GLuint(aPosition_), 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                  base + offsetof(Vertex, x));
            glVertexAttribPointer(GLuint(aUv_), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), base + offsetof(Vertex, u));
            glVertexAttribPointer(GLuint(aColor_), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                  base + offsetof(Vertex, rgba));
            // Indices are read from the start of the shared buffer, so quadCount must not exceed
            // kMaxQuadsPerBatch.
            glDrawElements(GL_TRIANGLES, GLsizei(batch.quadCount * 6), GL_UNSIGNED_SHORT, nullptr);
            ++drawCalls_;
        }
    }
    glDisableVertexAttribArray(GLuint(aPosition_));
    glDisableVertexAttribArray(GLuint(aUv_));
    glDisableVertexAttribArray(GLuint(aColor_));
}

}  // namespace engine
