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
inline constexpr unsigned int kOne = 1;                    // GL_ONE
inline constexpr unsigned int kSrcAlpha = 0x0302;          // GL_SRC_ALPHA
inline constexpr unsigned int kOneMinusSrcAlpha = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
inline constexpr unsigned int kTextureEnv = 0x2300;        // GL_TEXTURE_ENV
inline constexpr unsigned int kTextureEnvMode = 0x2200;    // GL_TEXTURE_ENV_MODE
inline constexpr int kModulate = 0x2100;                   // GL_MODULATE
inline constexpr unsigned int kUnpackAlignment = 0x0CF5;   // GL_UNPACK_ALIGNMENT
inline constexpr unsigned int kPackAlignment = 0x0D05;     // GL_PACK_ALIGNMENT
inline constexpr unsigned char kTrue = 1;                  // GL_TRUE
inline constexpr unsigned int kColorBufferBit = 0x4000;    // GL_COLOR_BUFFER_BIT
inline constexpr unsigned int kStencilBufferBit = 0x0400;  // GL_STENCIL_BUFFER_BIT
inline constexpr unsigned int kStencilTest = 0x0B90;       // GL_STENCIL_TEST
inline constexpr unsigned int kAlways = 0x0207;            // GL_ALWAYS
inline constexpr unsigned int kEqual = 0x0202;             // GL_EQUAL
inline constexpr unsigned int kKeep = 0x1E00;              // GL_KEEP
inline constexpr unsigned int kReplace = 0x1E01;           // GL_REPLACE

// Framebuffers and reading pixels back.
inline constexpr unsigned int kFramebuffer = 0x8D40;        // GL_FRAMEBUFFER
inline constexpr unsigned int kFramebufferComplete = 0x8CD5;  // GL_FRAMEBUFFER_COMPLETE
inline constexpr unsigned int kReadFramebuffer = 0x8CA8;    // GL_READ_FRAMEBUFFER
inline constexpr unsigned int kDrawFramebuffer = 0x8CA9;    // GL_DRAW_FRAMEBUFFER
inline constexpr unsigned int kRenderbuffer = 0x8D41;       // GL_RENDERBUFFER
inline constexpr unsigned int kRGBA8 = 0x8058;              // GL_RGBA8
inline constexpr unsigned int kDepth24Stencil8 = 0x88F0;    // GL_DEPTH24_STENCIL8
inline constexpr unsigned int kColorAttachment0 = 0x8CE0;   // GL_COLOR_ATTACHMENT0
inline constexpr unsigned int kDepthAttachment = 0x8D00;    // GL_DEPTH_ATTACHMENT
inline constexpr unsigned int kStencilAttachment = 0x8D20;  // GL_STENCIL_ATTACHMENT
inline constexpr unsigned int kFront = 0x0404;              // GL_FRONT
inline constexpr unsigned int kRGB = 0x1907;                // GL_RGB
inline constexpr unsigned int kUnsignedByte = 0x1401;       // GL_UNSIGNED_BYTE

// Limits.
inline constexpr unsigned int kMaxTextureSize = 0x0D33;       // GL_MAX_TEXTURE_SIZE
inline constexpr unsigned int kMaxRenderbufferSize = 0x84E8;  // GL_MAX_RENDERBUFFER_SIZE

// Textures.
inline constexpr unsigned int kGenerateMipmap = 0x8191;    // GL_GENERATE_MIPMAP
inline constexpr unsigned int kTexture2D = 0x0DE1;         // GL_TEXTURE_2D
inline constexpr unsigned int kTextureMinFilter = 0x2801;  // GL_TEXTURE_MIN_FILTER
inline constexpr unsigned int kTextureMagFilter = 0x2800;  // GL_TEXTURE_MAG_FILTER
inline constexpr unsigned int kTextureWrapS = 0x2802;      // GL_TEXTURE_WRAP_S
inline constexpr unsigned int kTextureWrapT = 0x2803;      // GL_TEXTURE_WRAP_T
inline constexpr int kClampToEdge = 0x812F;                // GL_CLAMP_TO_EDGE
inline constexpr int kNearest = 0x2600;                    // GL_NEAREST
inline constexpr int kLinear = 0x2601;                     // GL_LINEAR
inline constexpr int kLinearMipmapNearest = 0x2701;        // GL_LINEAR_MIPMAP_NEAREST
inline constexpr unsigned int kRGBA = 0x1908;              // GL_RGBA
inline constexpr unsigned int kBGR = 0x80E0;               // GL_BGR
inline constexpr unsigned int kBGRA = 0x80E1;              // GL_BGRA
inline constexpr unsigned int kAlpha = 0x1906;             // GL_ALPHA
inline constexpr unsigned int kLuminanceAlpha = 0x190A;    // GL_LUMINANCE_ALPHA

// Texture unit 0's combiner, which tints per-vertex colours on the fixed-function path.
inline constexpr int kCombine = 0x8570;                   // GL_COMBINE
inline constexpr unsigned int kCombineRGB = 0x8571;       // GL_COMBINE_RGB
inline constexpr unsigned int kCombineAlpha = 0x8572;     // GL_COMBINE_ALPHA
inline constexpr unsigned int kSource0RGB = 0x8580;       // GL_SOURCE0_RGB
inline constexpr unsigned int kSource1RGB = 0x8581;       // GL_SOURCE1_RGB
inline constexpr unsigned int kSource0Alpha = 0x8588;     // GL_SOURCE0_ALPHA
inline constexpr unsigned int kSource1Alpha = 0x8589;     // GL_SOURCE1_ALPHA
inline constexpr int kPrimaryColor = 0x8577;              // GL_PRIMARY_COLOR
inline constexpr int kConstant = 0x8576;                  // GL_CONSTANT
inline constexpr unsigned int kTextureEnvColor = 0x2201;  // GL_TEXTURE_ENV_COLOR

// Vertex buffers and drawing.
inline constexpr unsigned int kArrayBuffer = 0x8892;    // GL_ARRAY_BUFFER
inline constexpr unsigned int kStaticDraw = 0x88E4;     // GL_STATIC_DRAW
inline constexpr unsigned int kFloat = 0x1406;          // GL_FLOAT
inline constexpr unsigned char kFalse = 0;              // GL_FALSE
inline constexpr unsigned int kPoints = 0x0000;         // GL_POINTS
inline constexpr unsigned int kLines = 0x0001;          // GL_LINES
inline constexpr unsigned int kLineStrip = 0x0003;      // GL_LINE_STRIP
inline constexpr unsigned int kTriangles = 0x0004;      // GL_TRIANGLES
inline constexpr unsigned int kTriangleStrip = 0x0005;  // GL_TRIANGLE_STRIP
inline constexpr unsigned int kMultisample = 0x809D;    // GL_MULTISAMPLE
inline constexpr unsigned int kLineStipple = 0x0B24;    // GL_LINE_STIPPLE

// Shaders and programs.
inline constexpr unsigned int kFragmentShader = 0x8B30;  // GL_FRAGMENT_SHADER
inline constexpr unsigned int kVertexShader = 0x8B31;    // GL_VERTEX_SHADER
inline constexpr unsigned int kCompileStatus = 0x8B81;   // GL_COMPILE_STATUS
inline constexpr unsigned int kLinkStatus = 0x8B82;      // GL_LINK_STATUS
inline constexpr unsigned int kInfoLogLength = 0x8B84;   // GL_INFO_LOG_LENGTH

// The fixed-function pipeline.
inline constexpr unsigned int kModelView = 0x1700;          // GL_MODELVIEW
inline constexpr unsigned int kProjection = 0x1701;         // GL_PROJECTION
inline constexpr unsigned int kVertexArray = 0x8074;        // GL_VERTEX_ARRAY
inline constexpr unsigned int kColorArray = 0x8076;         // GL_COLOR_ARRAY
inline constexpr unsigned int kTextureCoordArray = 0x8078;  // GL_TEXTURE_COORD_ARRAY

}  // namespace Vantor::System::Common::GL
