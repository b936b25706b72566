// The application object of a program (exactly one) and the handler that ends its message loop.
#pragma once

class AppServices;

class Application {
 public:
  // Makes this object the one that Instance answers.
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  virtual ~Application();

  // The application object; null before one is constructed.
  static Application* Instance();

  // Creates the services; true.
  virtual bool InitInstance();
  // Deletes the services.
  virtual void ExitInstance();

  AppServices* GetServices() const { return services_; }
  bool IsSkinned() const { return skinned_; }

 protected:
  bool skinned_ = false;

 private:
  [[maybe_unused]] bool firstFlag_ = false;
  [[maybe_unused]] bool secondFlag_ = false;
  AppServices* services_ = nullptr;
};

class ExitHandler {
 public:
  ExitHandler() = default;
  ExitHandler(const ExitHandler&) = delete;
  ExitHandler& operator=(const ExitHandler&) = delete;
  virtual ~ExitHandler() = default;

  // Posts the quit message with the code taken as a signed 16-bit number.
  virtual void Exit(int code);
};
