// korvel-cloud-dev: runs the development cloud on 127.0.0.1. The first line on
// standard output is "listening on http://127.0.0.1:PORT", so a test that starts
// it with --port 0 learns the port it got. SIGINT or SIGTERM end it.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "base/files.h"
#include "dev_cloud.h"
#include "korvel/version.h"

namespace {

const char kUsage[] =
    "uso: korvel-cloud-dev [--port N]\n"
    "\n"
    "Nube de desarrollo de KORVEL Cloud en 127.0.0.1 (pruebas y demostraciones;\n"
    "nunca la dirección por defecto del estudio). La primera línea en la salida\n"
    "estándar es \"listening on http://127.0.0.1:PUERTO\". SIGINT o SIGTERM la detienen.\n"
    "\n"
    "Cuenta de demostración: demo@korvel.dev / demo1234, código KRV-DEMO-2026-0001.\n"
    "\n"
    "Opciones:\n"
    "  --port N        puerto de escucha (8787 por defecto; 0: cualquier puerto libre)\n"
    "  -h, --help      muestra esta ayuda y termina\n"
    "  -V, --version   muestra la versión y termina\n";

int usageError(const std::string& why) {
  std::fprintf(stderr, "korvel-cloud-dev: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8787;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version" || a == "-V") {
      std::printf("korvel-cloud-dev %s\n", KORVEL_VERSION);
      return 0;
    }
    if (a == "--port") {
      if (i + 1 >= argc) return usageError("falta el número después de --port");
      char* end = nullptr;
      const char* value = argv[++i];
      long p = std::strtol(value, &end, 10);
      if (!*value || !end || *end || p < 0 || p > 65535) return usageError(std::string("puerto no válido: ") + value);
      port = static_cast<int>(p);
    } else {
      return usageError("opción desconocida: " + a);
    }
  }

  // Signals are taken by one thread so that shutdown runs outside a handler.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  auto dir = korvel::base::MakeTempDir("korvel-cloud-dev-");
  if (!dir.ok()) {
    std::fprintf(stderr, "korvel-cloud-dev: %s\n", dir.error().text().c_str());
    return 1;
  }
  int rc = 0;
  {
    korvel::clouddev::DevCloud cloud(*dir);
    auto bound = cloud.Bind(port);
    if (!bound.ok()) {
      std::fprintf(stderr, "korvel-cloud-dev: %s\n", bound.error().text().c_str());
      rc = 1;
    } else {
      std::printf("listening on http://127.0.0.1:%d\n", *bound);
      std::fflush(stdout);
      std::thread waiter([&] {
        int sig = 0;
        sigwait(&set, &sig);
        cloud.Stop();
      });
      cloud.Run();
      // Run also ends when the server fails; wake the waiter in that case.
      pthread_kill(waiter.native_handle(), SIGTERM);
      waiter.join();
    }
  }
  (void)korvel::base::RemoveAll(*dir);  // a scratch folder in /tmp: the exit status is the server's
  return rc;
}
