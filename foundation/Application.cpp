/*
 * Keeps one process-wide pointer to the application object, set by its constructor, and ties the
 * services' life to InitInstance and ExitInstance, the destructor deleting what is left.
 */
#include "foundation/Application.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "foundation/AppServices.h"
#include "platform/Windows.h"

namespace {
std::atomic<Application*> g_application{nullptr};
}  // namespace

Application::Application() { g_application.store(this); }

Application::~Application() {
  delete services_;
  services_ = nullptr;
  // A later look-up must not reach a destroyed object.
  Application* self = this;
  // Clears the pointer only while it still names this object, so one constructed later stays
  // reachable.
  g_application.compare_exchange_strong(self, nullptr);
}

Application* Application::Instance() { return g_application.load(); }

bool Application::InitInstance() {
  if (!services_) services_ = new (std::nothrow) AppServices();
  return true;
}

void Application::ExitInstance() {
  delete services_;
  services_ = nullptr;
}

void ExitHandler::Exit(int code) { ce::PostQuitMessage(static_cast<std::int16_t>(code)); }
