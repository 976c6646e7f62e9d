/*
 * Puts the demo page under a script driver inside the test process: the constructor builds host,
 * runtime and driver, then loads the demo scene, and tests feed scripts to Run, which names them
 * "test" in messages.
 */
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/backend/host.h"
#include "engine/core/runtime.h"
#include "engine/platform/preferences.h"
#include "engine/script/script_driver.h"
#include "tools/demo/demo_scene.h"

namespace engine::test {

// The demo page on a headless host (540 × 960, software rendering) under a script driver.
class DemoScriptTest : public testing::Test {
 protected:
  DemoScriptTest()
      : host(MakeHeadlessHost(demo::DemoHostOptions())),
        runtime(host->MakeClock()),
        driver(MakeDriver()) {
    demo::RegisterDemoScene(runtime.Scenes());
    runtime.Scenes().LoadScene(demo::DEMO_SCENE);
  }

  ScriptDriver::Result Run(std::string_view script) { return driver->Run(script, "test"); }

  // The declaration order matters: the runtime takes its clock from the host, and MakeDriver uses
  // both.
  std::unique_ptr<AppHost> host;
  Runtime runtime;
  std::unique_ptr<ScriptDriver> driver;

 private:
  std::unique_ptr<ScriptDriver> MakeDriver() {
    // Preferences in memory keep one test's saved values from reaching the next.
    Preferences::SetShared(Preferences::InMemory());
    runtime.SetFrameHost(host.get());
    return std::make_unique<ScriptDriver>(runtime, *host);
  }
};

// Passes when the script passed; otherwise shows its message.
inline testing::AssertionResult Passed(const ScriptDriver::Result& result) {
  if (result.passed) return testing::AssertionSuccess();
  return testing::AssertionFailure() << result.message;
}

}  // namespace engine::test
