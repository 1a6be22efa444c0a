// The most a window of a given size can show per second on this machine: each frame a clear and
// one full-screen textured quad, nothing else. Figures of the game's frame rate are read against
// it (scripts/frame-ratio.sh). usage: fill_ceiling [--width W] [--height H] [--frames N]
#include <GL/glew.h>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Needs no vertex buffer: ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence corners (-1,-1),
// (3,-1) and (-1,3). That single triangle covers the whole window, and vUv runs from 0 to 1 over
// the visible part.
const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";
// Multiplying by 4 tiles the texture four times each way, relying on OpenGL's default repeat
// wrapping. uTex is not set by the program, so it keeps its default, texture unit 0.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv * 4.0); }
)";

GLuint Compile(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "fill_ceiling: shader: %s\n", log);
    std::exit(1);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1280, height = 720, frames = 300;
  // Reads name and value in pairs. Text that is not a number becomes 0, so "--width abc" ends in
  // the usage message below.
  for (int i = 1; i + 1 < argc; i += 2) {
    int value = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "--width"))
      width = value;
    else if (!std::strcmp(argv[i], "--height"))
      height = value;
    else if (!std::strcmp(argv[i], "--frames"))
      frames = value;
  }
  // Five frames go untimed, so a minimum of 10 leaves at least five to measure.
  if (width < 1 || height < 1 || frames < 10) {
    std::fprintf(stderr, "usage: fill_ceiling [--width W] [--height H] [--frames N (10 or more)]\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "fill_ceiling: %s\n", SDL_GetError());
    return 1;
  }
  // The same window and context as the game's.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow("fill ceiling", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
  // A failed window leaves the context null too, so one check covers both.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    std::fprintf(stderr, "fill_ceiling: %s\n", SDL_GetError());
    return 1;
  }
  glewExperimental = GL_TRUE;
  glewInit();
  // glewInit can leave an error behind on a core profile; this empties the queue.
  while (glGetError() != GL_NO_ERROR) {
  }
  // Without this the result could be the display's refresh rate instead of the machine's limit.
  SDL_GL_SetSwapInterval(0);

  GLuint program = glCreateProgram();
  glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
  glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
  glLinkProgram(program);
  std::vector<unsigned char> checker(256 * 256 * 4);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      unsigned char v = ((x / 32 + y / 32) % 2) ? 200 : 90;
      unsigned char* p = &checker[size_t(y * 256 + x) * 4];
      p[0] = v, p[1] = v, p[2] = 255, p[3] = 255;
    }
  GLuint texture = 0, vao = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, checker.data());
  // Only level 0 is uploaded, and the default minifying filter wants mipmaps, without which the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A core profile refuses to draw without a bound vertex array, even an empty one.
  glGenVertexArrays(1, &vao);

  int dw = 0, dh = 0;
  // On a high-density display the drawable has more pixels than the window size asked for, so the
  // viewport and the printed size use it.
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const double frequency = double(SDL_GetPerformanceFrequency());
  Uint64 start = 0;
  for (int frame = 0; frame < frames; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    if (frame == 5) start = SDL_GetPerformanceCounter();  // as the game, past the first frames
    glViewport(0, 0, dw, dh);
    glClearColor(0.4f, 0.6f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    glBindVertexArray(vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
  }
  double seconds = (SDL_GetPerformanceCounter() - start) / frequency;
  // The clock starts as frame index 5 begins, so 300 frames are reported as 295.
  std::printf("Frame timing over %d frames: %.3f fps at %dx%d\n", frames - 5, (frames - 5) / seconds, dw, dh);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
