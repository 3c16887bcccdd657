// A device killed or stopped in the middle of an upload, started again on its
// own data against the same service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Eventually.h"
#include "SimWorld.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

using simtest::World;

int Requests(World& world, const std::string& op) {
  int count = 0;
  const Json::Value log = world.AdminGet("log");
  for (const Json::Value& entry : log["entries"])
    if (entry["op"].asString() == op) ++count;
  return count;
}

// The service holds the first two of five blocks when the device ends (the
// third is held back on its way): started again, the device sends only the
// three after them, and the service ends with the file's bytes.
TEST(SimulationResume, AnUploadCutOffByAKillOrAnExitGoesOnWhereTheServiceHoldsIt) {
  std::mt19937 random(11);
  for (const bool kill : {true, false}) {
    SCOPED_TRACE(kill ? "killed" : "stopped");
    dorvtest::TempDir top("dorv-sim-resume");
    World world(top.path());
    simtest::EngineProcess& device = world.engine(0);
    ASSERT_TRUE(dorvtest::Eventually([&] { return device.Status().rfind("settled", 0) == 0; })) << device.Tail();

    std::string bytes(10 * 1024 * 1024, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    world.Admin("fault?op=uploadFile&skip=2&delayMs=3000&code=503");
    {
      std::ofstream(top.path() / "big.part", std::ios::binary) << bytes;
    }
    fs::rename(top.path() / "big.part", device.root() / "big.bin");
    ASSERT_TRUE(dorvtest::Eventually([&] { return world.AdminGet("faults")["faults"].empty(); })) << device.Tail();
    if (kill)
      device.Kill();
    else
      ASSERT_EQ(device.Stop(), "") << device.Tail();

    world.Admin("log/clear");
    world.StartEngine(0);
    std::int64_t id = 0;
    ASSERT_TRUE(dorvtest::Eventually([&] {
      const simtest::Tree tree = world.ServiceTree();
      const auto it = tree.find("big.bin");
      if (it == tree.end() || it->second.md5 != simtest::Md5Of(bytes)) return false;
      id = it->second.id;
      return true;
    })) << device.Tail();
    EXPECT_EQ(Requests(world, "uploadFile"), 3) << "the upload did not go on where the service held it";
    EXPECT_TRUE(world.ServiceContent(id) == bytes) << "the service's copy is not the file's";
  }
}

}  // namespace
