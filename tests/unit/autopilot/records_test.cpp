#include "autopilot/records.h"

#include <gtest/gtest.h>

namespace korvel::autopilot {
namespace {

TEST(Recipe, KeysInOrderEmptyOnesLeftOutAndNullSteps) {
  Recipe empty{"Crear factura", "es", "didactico", {}, "https://erp.example"};
  EXPECT_EQ(base::DumpJson(empty.toJson()),
            "{\n  \"goal\": \"Crear factura\",\n  \"language\": \"es\",\n  \"tone\": \"didactico\",\n"
            "  \"steps\": null,\n  \"url\": \"https://erp.example\"\n}");

  RecipeStep typed{
      2, "type", "Cliente", "ACME", "Escribe el cliente", "Cliente", api::HighlightBox{0.1, 0.2, 0.3, 0.04}};
  RecipeStep plain{3, "scroll", "Bajar", "", "", "Bajar", std::nullopt};
  Recipe r{"g", "es", "didactico", {typed, plain}, "u"};
  EXPECT_EQ(base::DumpJsonCompact(r.toJson()["steps"]),
            R"([{"step":2,"action":"type","target":"Cliente","value":"ACME","narration":"Escribe el cliente",)"
            R"("caption":"Cliente","highlight_box":{"x":0.1,"y":0.2,"w":0.3,"h":0.04}},)"
            R"({"step":3,"action":"scroll","target":"Bajar","narration":"","caption":"Bajar"}])");
  auto back = Recipe::fromJson(r.toJson());
  ASSERT_TRUE(back.ok()) << back.error().text();
  EXPECT_EQ(back->steps, r.steps);
}

TEST(RunRecords, RequestFromPageAndResultKeys) {
  auto req = base::DecodeRecord<RunRequest>(
      R"({"url":"https://a.example","goal":"Entrar","max_steps":31,"confirm_destructive":true,"save_recipe":true})");
  ASSERT_TRUE(req.ok()) << req.error().text();
  EXPECT_EQ(req->url, "https://a.example");
  EXPECT_EQ(req->goal, "Entrar");
  EXPECT_EQ(req->max_steps, 31);
  EXPECT_TRUE(req->confirm_destructive);
  EXPECT_TRUE(req->save_recipe);
  EXPECT_TRUE(req->language.empty());
  // A key of the wrong type is an error that keeps the other fields.
  auto bad = base::DecodeRecord<RunRequest>(R"({"url":"x","max_steps":"diez"})");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(bad->url, "x");

  RunResult res;
  res.project_dir = "p";
  res.raw_size_mb = 2;
  res.duration_sec = 12.5;
  res.steps_executed = 3;
  res.stopped_reason = "Detenido por el usuario";
  auto j = res.toJson();
  EXPECT_FALSE(j.contains("recipe_path"));
  EXPECT_EQ(base::DumpJsonCompact(j["raw_size_mb"]), "2");
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"project_dir", "raw_video_path", "proxy_video_path", "raw_size_mb",
                                      "proxy_size_mb", "duration_sec", "steps_executed", "stopped_reason", "script"}));
  res.recipe_path = "p/recipe.json";
  EXPECT_EQ(res.toJson()["recipe_path"], "p/recipe.json");
}

}  // namespace
}  // namespace korvel::autopilot
