/*
 * Holds process-wide settings as statics with defaults, plus a quit request that is merely
 * recorded here with its exit code; a later Quit overwrites the code of an earlier one.
 */
#include "platform/core/application.h"

namespace engine {

namespace {
bool g_quit = false;
int g_quitCode = 0;
}  // namespace

int Application::targetFrameRate = -1;
bool Application::isHeadless = false;
std::string Application::persistentDataPath = ".";
std::string Application::cachePath;
std::string Application::assetsPath = "assets";

void Application::Quit(int code) {
  g_quit = true;
  g_quitCode = code;
}
bool Application::quitRequested() { return g_quit; }
int Application::quitCode() { return g_quitCode; }
void Application::ClearQuit() {
  g_quit = false;
  g_quitCode = 0;
}

}  // namespace engine
