// Many write, read and firmware runs against the simulated router, each with a random fault at a
// random request. After every run: a write that failed before its moves left the router's files
// as they were, a success left exactly the new bytes, no file is ever half old and half new, the
// pool is untouched by a failed write or read, and the run ended instead of hanging. The
// procedures' clock is the test's: an unanswered request times out at once, a late answer never.
//
// The suite's run takes a few runs from a fixed seed, so it fails the same way every time; a
// person runs many, from a random seed unless one is given (the seed is printed either way):
//     VQN4_SOAK_RUNS=2000 [VQN4_SOAK_SEED=n] build/tests/core_tests --gtest_filter='FaultSoak*'
// (the sanitizer build adds leak and memory checks to the same runs).

#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_schema.h"
#include "device/firmware_procedure.h"
#include "device/package_maker.h"
#include "device/procedure_harness.h"
#include "device/read_procedure.h"
#include "device/write_procedure.h"
#include "support/event_loop.h"

namespace {

long environmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

std::string randomBytes(std::mt19937& rng, size_t size)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(rng() & 0xFF);
    return bytes;
}

std::string poolText(ConfigurationPool& pool)
{
    wxMemoryOutputStream out;
    pool.writeValuesToStream(out);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// A fault on one request of a run: a request letter the operation sends (or any request), its
// number, and a kind that makes the answer late, wrong, broken or refused.
std::string randomFault(std::mt19937& rng, const std::string& codes, int requests)
{
    static const char* const kinds[] = {"wrong-seq", "wrong-code", "stale-first", "corrupt",      "empty",
                                        "short=1",   "short=3",    "flags=1",     "flags=2",      "bad-crc",
                                        "delay=20",  "delay=150",  "no-answer",   "text=X;six;1"};
    const std::string kind = kinds[rng() % std::size(kinds)];
    const char code = codes[rng() % codes.size()];
    const int number = 1 + static_cast<int>(rng() % static_cast<unsigned>(requests));
    return std::string(1, code) + "#" + std::to_string(number) + ":" + kind;
}

// The seed of the suite's own run.
constexpr unsigned kFixedSeed = 18;

unsigned soakSeed()
{
    const char* given = std::getenv("VQN4_SOAK_SEED");
    if (given && *given && std::string(given) != "random")
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    const bool longRun = std::getenv("VQN4_SOAK_RUNS") != nullptr;
    return longRun || (given && *given) ? std::random_device{}() : kFixedSeed;
}

class FaultSoak : public testing::Test {
protected:
    void SetUp() override
    {
        seed = soakSeed();
        runs = environmentNumber("VQN4_SOAK_RUNS", 12);
        std::cout << "fault soak: " << runs << " runs, seed " << seed << " (again: VQN4_SOAK_SEED=" << seed
                  << ")\n";
        rng.seed(seed);
    }

    void soakWrite(const std::string& fault)
    {
        SimulatedRouterRig rig({}, {fault});
        const char* names[] = {"mconfig.mtb", "vqn4.cfg", "vqn4.bat"};
        std::vector<std::string> old;
        std::vector<std::string> fresh;
        for (const char* name : names) {
            old.push_back(randomBytes(rng, rng() % 1500));
            fresh.push_back(randomBytes(rng, rng() % 1500));
            writeFileBytes(rig.file(name), old.back());
        }
        ConfigurationPool pool;
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        setPoolText(pool, ConfigKey::Serial, "SIM001");
        const std::string poolBefore = poolText(pool);

        RecordingView view;
        view.answers = {wxYES, wxYES};
        WriteProcedure procedure(rig.port, pool, view, fresh[0].data(), long(fresh[0].size()), fresh[1].data(),
                                 long(fresh[1].size()), fresh[2].data(), long(fresh[2].size()), rig.clock);
        procedure.start();
        ASSERT_TRUE(rig.runUntil([&] { return view.ended || procedure.hasFailed(); }));

        EXPECT_EQ(poolText(pool), poolBefore) << "a write changes nothing in the pool";
        int movesSent = 0;
        for (const std::string& request : rig.requests())
            movesSent += request.rfind("M ", 0) == 0;
        for (int i = 0; i < 3; ++i) {
            const std::string now = readFileBytes(rig.file(names[i]));
            if (view.ended)
                EXPECT_EQ(now, fresh[i]) << names[i];
            else if (i >= movesSent)
                EXPECT_EQ(now, old[i]) << names[i] << ": not moved yet, must be untouched";
            else
                EXPECT_TRUE(now == old[i] || now == fresh[i]) << names[i] << ": neither old nor new";
        }
    }

    void soakRead(const std::string& fault)
    {
        SimulatedRouterRig rig({}, {fault});
        ConfigurationPool stored;
        buildConfigurationPool(stored);
        resetToDefaults(stored, false);
        const wxString description = wxString::Format("soak %u", static_cast<unsigned>(rng()));
        setPoolText(stored, ConfigKey::Description, description);
        stampChecksum(stored);
        writeFileBytes(rig.file("mconfig.mtb"), poolText(stored));

        ConfigurationPool pool;
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
        const std::string poolBefore = poolText(pool);
        RecordingView view;
        ReadProcedure procedure(rig.port, pool, view, rig.clock);
        procedure.start();
        ASSERT_TRUE(rig.runUntil([&] { return view.ended || procedure.hasFailed(); }));

        if (procedure.configNotRead())
            EXPECT_EQ(poolText(pool), poolBefore) << "a failed read leaves the pool alone";
        else
            EXPECT_EQ(::poolText(pool, ConfigKey::Description), description);
        EXPECT_EQ(view.ended && view.endResult == 1, !procedure.configNotRead());
    }

    void soakFirmware(const std::string& fault)
    {
        SimulatedRouterRig rig({}, {fault});
        PackageMaker maker;
        const std::string app = randomBytes(rng, 600 + rng() % 1500);
        const std::string driver = randomBytes(rng, rng() % 900);
        maker.addFile("bin/app.exe", app);
        maker.addFile("drv/uart.drv", driver);
        const std::string package = maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nbin\nbin/app.exe\ndrv\n"
                                                "drv/uart.drv\n##Delete=\\old.log\nmanifest.dat\n");
        std::filesystem::create_directories(rig.file("bin"));
        writeFileBytes(rig.file("bin/app.exe"), "old app");
        writeFileBytes(rig.file("old.log"), "log");

        class View : public RecordingView, public FirmwareView {
        public:
            void appendLog(const wxString& t, LogSeverity s) override { RecordingView::appendLog(t, s); }
            void clearLog() override { RecordingView::clearLog(); }
            void setGauge(int v) override { RecordingView::setGauge(v); }
            void enableExit(bool e) override { RecordingView::enableExit(e); }
            void enableRetry(bool e) override { RecordingView::enableRetry(e); }
            void showDeviceError(DeviceError e) override { RecordingView::showDeviceError(e); }
            void showMessage(const wxString& m, const wxString& c, BoxKind k) override
            {
                RecordingView::showMessage(m, c, k);
            }
            bool askQuestion(Question q, const wxString& m, const wxString& c) override
            {
                return RecordingView::askQuestion(q, m, c);
            }
            void endProcedure(int r) override { RecordingView::endProcedure(r); }
            void setDescription(const wxString&) override {}
            void setPackageName(const wxString&) override {}
        } view;
        view.answers = {wxYES};
        FirmwareProcedure procedure(rig.port, view, package, rig.clock);
        procedure.start();
        ASSERT_TRUE(procedure.awaitsWrite());
        procedure.write();
        const auto finished = [&] { return procedure.result() != DeviceProcedure::Result::none; };
        ASSERT_TRUE(rig.runUntil(finished));

        const std::string appNow = readFileBytes(rig.file("bin/app.exe"));
        const std::string driverNow = readFileBytes(rig.file("drv/uart.drv"));
        if (procedure.result() == DeviceProcedure::Result::completed) {
            EXPECT_EQ(appNow, app);
            EXPECT_EQ(driverNow, driver);
            EXPECT_FALSE(std::filesystem::exists(rig.file("old.log")));
        } else {
            // Each file is committed by its own move: it is whole, old or new, never a mixture.
            EXPECT_TRUE(appNow == "old app" || appNow == app);
            EXPECT_TRUE(driverNow.empty() || driverNow == driver);
        }
    }

    unsigned seed = 0;
    long runs = 0;
    std::mt19937 rng;
};

TEST_F(FaultSoak, RandomFaultsNeverLoseOrMixFiles)
{
    for (long run = 0; run < runs; ++run) {
        const int operation = static_cast<int>(run % 3);
        std::string fault;
        switch (operation) {
        case 0:
            fault = randomFault(rng, "VSPIM", 12);
            break;
        case 1:
            fault = randomFault(rng, "VSIG", 4);
            break;
        default:
            fault = randomFault(rng, "SCPIMD", 8);
            break;
        }
        SCOPED_TRACE("run " + std::to_string(run) + " (seed " + std::to_string(seed) + "): " +
                     (operation == 0 ? "write" : operation == 1 ? "read" : "firmware") + " with " + fault);
        switch (operation) {
        case 0:
            soakWrite(fault);
            break;
        case 1:
            soakRead(fault);
            break;
        default:
            soakFirmware(fault);
            break;
        }
        if (HasFailure())
            break;
    }
}

} // namespace
