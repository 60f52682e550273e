/*
 * Builds the two HTML pages of the demo site as strings. Both page functions hand a title and a
 * body fragment to one helper, which wraps them in a shared head with inline styles. Nothing is
 * read from the request or kept between calls, so the text typed into the form has no effect on
 * what comes back.
 */
#include "demo_app.h"

namespace korvel::clouddev {
namespace {

// Shared look: a light page, nothing loaded from outside.
constexpr const char* kHead = R"(<!doctype html>
<html lang="es">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>%TITLE%</title>
<style>
  body { margin: 0; font-family: "DejaVu Sans", sans-serif; background: #f1f5f9; color: #0f172a; }
  header { background: #1e3a8a; color: #fff; padding: 14px 24px; font-weight: 700; }
  main { max-width: 760px; margin: 32px auto; background: #fff; border-radius: 10px; padding: 24px 28px;
         box-shadow: 0 2px 10px rgba(15, 23, 42, .12); }
  label { display: block; margin: 14px 0 4px; font-weight: 600; }
  input { width: 100%; box-sizing: border-box; padding: 9px 10px; border: 1px solid #94a3b8; border-radius: 6px;
          font: inherit; }
  button, .button { display: inline-block; margin-top: 18px; padding: 9px 18px; border: 0; border-radius: 6px;
                    background: #1d4ed8; color: #fff; font: inherit; cursor: pointer; text-decoration: none; }
  table { width: 100%; border-collapse: collapse; margin-top: 16px; }
  th, td { text-align: left; padding: 8px 10px; border-bottom: 1px solid #cbd5e1; }
  th { background: #e2e8f0; }
</style>
</head>
<body>
<header>KORVEL Demo · Portal de pedidos</header>
)";

// The title and body go in as they are, so callers pass finished HTML. kHead must keep its %TITLE%
// marker: without it find() gives npos and replace() throws. The 7 is the marker's length.
std::string page(const std::string& title, const std::string& body) {
  std::string head = kHead;
  head.replace(head.find("%TITLE%"), 7, title);
  return head + "<main>\n" + body + "</main>\n</body>\n</html>\n";
}

}  // namespace

// The form's action must stay equal to kDemoListPath, the path the list page is served at. With
// method="get" the fields travel in the query string, which that route ignores.
std::string DemoLoginPage() {
  return page("Iniciar sesión · KORVEL Demo", R"(<h1>Iniciar sesión</h1>
<p>Cuenta de demostración: cualquier correo y contraseña sirven.</p>
<form action="/demo/pedidos" method="get">
  <label for="email">Correo electrónico</label>
  <input id="email" name="email" type="email" autocomplete="username" placeholder="ana@empresa.com">
  <label for="password">Contraseña</label>
  <input id="password" name="password" type="password" autocomplete="current-password">
  <button type="submit" id="login">Entrar</button>
</form>
)");
}

// The orders are fixed text. The search box sits outside a form and has no script, so typing
// filters nothing, and the button links back to this same page.
std::string DemoListPage() {
  return page("Pedidos · KORVEL Demo", R"(<h1>Pedidos</h1>
<label for="search">Buscar pedido</label>
<input id="search" type="search" placeholder="Cliente o número">
<table>
  <thead><tr><th>Número</th><th>Cliente</th><th>Estado</th><th>Total</th></tr></thead>
  <tbody>
    <tr><td>PED-1001</td><td>Ferretería Sol</td><td>Enviado</td><td>128,40 €</td></tr>
    <tr><td>PED-1002</td><td>Librería Norte</td><td>Pendiente</td><td>56,00 €</td></tr>
    <tr><td>PED-1003</td><td>Café Central</td><td>Entregado</td><td>312,75 €</td></tr>
  </tbody>
</table>
<a class="button" id="new-order" href="/demo/pedidos">Nuevo pedido</a>
)");
}

}  // namespace korvel::clouddev
