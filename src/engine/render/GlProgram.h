#pragma once
// A linked OpenGL shader program with its uniform locations looked up once.
#include <string>
#include <unordered_map>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links sources written without a version line (the build's dialect preamble
  // goes first, then `defines`, lines of "#define NAME VALUE"); false with the driver's message
  // in `error`.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string& error,
             const std::string& defines = "");
  void Use() const;
  // Deletes the program (while the context is current).
  void Release();
  unsigned id() const { return program_; }
  // Location of a uniform (-1 when the driver dropped it); cached by name.
  int Uniform(const char* name);

 private:
  unsigned program_ = 0;
  std::unordered_map<const char*, int> locations_;  // keyed by the literal's address
};

}  // namespace engine
