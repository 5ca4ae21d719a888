#pragma once

// The OpenGL enumeration values the renderer passes and reads, by their GL names without the GL_ prefix.
// Kept here rather than taken from the platform's GL headers, so that only the binder of the GL functions
// (linux/) includes those.

namespace Vantor::System::Common::GL {

// Texts of glGetString.
inline constexpr unsigned int kVendor = 0x1F00;      // GL_VENDOR
inline constexpr unsigned int kRenderer = 0x1F01;    // GL_RENDERER
inline constexpr unsigned int kVersion = 0x1F02;     // GL_VERSION
inline constexpr unsigned int kExtensions = 0x1F03;  // GL_EXTENSIONS

// Capabilities and fixed state.
inline constexpr unsigned int kDepthTest = 0x0B71;         // GL_DEPTH_TEST
inline constexpr unsigned int kScissorTest = 0x0C11;       // GL_SCISSOR_TEST
inline constexpr unsigned int kBlend = 0x0BE2;             // GL_BLEND
inline constexpr unsigned int kSrcAlpha = 0x0302;          // GL_SRC_ALPHA
inline constexpr unsigned int kOneMinusSrcAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
inline constexpr unsigned int kTextureEnv = 0x2300;        // GL_TEXTURE_ENV
inline constexpr unsigned int kTextureEnvMode = 0x2200;    // GL_TEXTURE_ENV_MODE
inline constexpr int kModulate = 0x2100;                   // GL_MODULATE
inline constexpr unsigned int kUnpackAlignment = 0x0CF5;   // GL_UNPACK_ALIGNMENT
inline constexpr unsigned int kPackAlignment = 0x0D05;     // GL_PACK_ALIGNMENT
inline constexpr unsigned char kTrue = 1;                  // GL_TRUE
inline constexpr unsigned int kColorBufferBit = 0x4000;    // GL_COLOR_BUFFER_BIT

// Limits.
inline constexpr unsigned int kMaxTextureSize = 0x0D33;       // GL_MAX_TEXTURE_SIZE
inline constexpr unsigned int kMaxRenderbufferSize = 0x84E8;  // GL_MAX_RENDERBUFFER_SIZE

// Textures.
inline constexpr unsigned int kGenerateMipmap = 0x8191;  // GL_GENERATE_MIPMAP

// Shaders and programs.
inline constexpr unsigned int kFragmentShader = 0x8B30;  // GL_FRAGMENT_SHADER
inline constexpr unsigned int kVertexShader = 0x8B31;    // GL_VERTEX_SHADER
inline constexpr unsigned int kCompileStatus = 0x8B81;   // GL_COMPILE_STATUS
inline constexpr unsigned int kLinkStatus = 0x8B82;      // GL_LINK_STATUS
inline constexpr unsigned int kInfoLogLength = 0x8B84;   // GL_INFO_LOG_LENGTH

// The fixed-function pipeline.
inline constexpr unsigned int kModelView = 0x1700;    // GL_MODELVIEW
inline constexpr unsigned int kProjection = 0x1701;   // GL_PROJECTION
inline constexpr unsigned int kVertexArray = 0x8074;  // GL_VERTEX_ARRAY

}  // namespace Vantor::System::Common::GL
