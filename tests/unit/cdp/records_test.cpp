/*
 * Checks the conversions between browser protocol JSON and the client's records. A cookie is read
 * from JSON, written back without losing fields, and narrowed to the parameters that restore it.
 * Print options go the other way, from a struct to the parameters of a PDF request, with the key
 * order and number format pinned by comparing text.
 */
#include <gtest/gtest.h>

#include "cdp/cookie.h"
#include "cdp/pdf.h"

namespace korvel::cdp {
namespace {

using base::Json;

// A cookie as the browser sends it, with fields this client has no member for.
const char* kProtocolCookie =
    R"({"name":"sid","value":"abc","domain":".example.org","path":"/app","expires":1767225600.5,"size":6,"httpOnly":true,"secure":true,"session":false,"sameSite":"None","priority":"High","sameParty":false,"sourceScheme":"Secure","sourcePort":443,"partitionKey":{"topLevelSite":"https://example.org","hasCrossSiteAncestor":false}})";

TEST(Cookie, KeepsEveryProtocolField) {
  Json in = Json::parse(kProtocolCookie);
  auto c = Cookie::fromJson(in);
  ASSERT_TRUE(c.ok()) << c.error().text();
  EXPECT_EQ(c->name, "sid");
  EXPECT_EQ(c->domain, ".example.org");
  EXPECT_DOUBLE_EQ(c->expires, 1767225600.5);
  EXPECT_TRUE(c->httpOnly);
  EXPECT_EQ(c->sameSite, "None");
  EXPECT_EQ(c->sourcePort, 443);
  // Same fields with the same values; the named ones come first.
  EXPECT_EQ(nlohmann::json::parse(c->toJson().dump()), nlohmann::json::parse(kProtocolCookie));
  // Order needs its own check: nlohmann::json sorts object keys, so the comparison above cannot
  // see it.
  EXPECT_EQ(c->toJson().begin().key(), "name");
}

TEST(Cookie, SessionCookieWithoutSameSiteAndAWrongField) {
  Json in = Json::parse(R"({"name":"a","value":"1","domain":"127.0.0.1","path":"/","expires":-1,"size":2,)"
                        R"("httpOnly":false,"secure":false,"session":true,"priority":"Medium",)"
                        R"("sourceScheme":"NonSecure","sourcePort":8080})");
  auto c = Cookie::fromJson(in);
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c->toJson(), in);  // no "sameSite" key invented

  // The result carries an error and a partly filled cookie at once, so one wrong type does not
  // discard the rest.
  auto bad = Cookie::fromJson(Json::parse(R"({"name":"b","value":5,"path":"/"})"));
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad->name, "b");  // the other fields are still read
  EXPECT_EQ(bad->path, "/");
}

TEST(CookieParam, CarriesTheRestoredFieldsOnly) {
  auto c = Cookie::fromJson(Json::parse(kProtocolCookie));
  // Six fields of the input are dropped here: size, session, sameParty, sourceScheme, sourcePort
  // and partitionKey.
  EXPECT_EQ(ToCookieParam(*c).toJson(),
            Json::parse(R"({"name":"sid","value":"abc","domain":".example.org","path":"/app","secure":true,)"
                        R"("httpOnly":true,"sameSite":"None","expires":1767225600.5,"priority":"High"})"));
  // A session cookie is restored as a session cookie, whatever its stored expiry.
  Cookie session;
  session.name = "s";
  session.value = "v";
  session.session = true;
  session.expires = -1;
  // The members left unset, such as domain and path, give no keys, and neither does the expiry of
  // -1.
  EXPECT_EQ(ToCookieParam(session).toJson(), Json::parse(R"({"name":"s","value":"v"})"));
}

TEST(PrintToPDFParams, A4GuideOptionsAsStream) {
  PrintOptions opts;
  opts.displayHeaderFooter = true;
  opts.printBackground = true;
  opts.paperWidth = 8.27;
  opts.paperHeight = 11.69;
  opts.marginTop = 0.45;
  opts.marginBottom = 0.55;
  opts.marginLeft = 0.48;
  opts.marginRight = 0.48;
  opts.headerTemplate = "<div>h</div>";
  opts.footerTemplate = "<div>f</div>";
  // Landscape was not set and is still written as false, whereas scale is absent because it was
  // not set. The transfer mode is added without an option asking for it.
  EXPECT_EQ(base::DumpJsonCompact(PrintToPDFParams(opts)),
            R"({"landscape":false,"displayHeaderFooter":true,"printBackground":true,"paperWidth":8.27,)"
            R"("paperHeight":11.69,"marginTop":0.45,"marginBottom":0.55,"marginLeft":0.48,"marginRight":0.48,)"
            R"("headerTemplate":"<div>h</div>","footerTemplate":"<div>f</div>","transferMode":"ReturnAsStream"})");
  // Once set, the scale is sent, even at 1, which changes nothing in the printed size.
  opts.scale = 1;
  EXPECT_EQ(PrintToPDFParams(opts)["scale"], Json(1));
}

}  // namespace
}  // namespace korvel::cdp
