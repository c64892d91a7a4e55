/*
 * Checks where the setup file is looked for and runs the whole printer setup once against a fake
 * host, from the stored file to the cleared screen.
 */
#include "setup/printer_setup.h"

#include <gtest/gtest.h>

#include "platform/testing_host.h"
#include "session/session.h"

namespace qx::setup {
namespace {

TEST(PrinterSetup, TheSetupFileLiesBesideTheProgram) {
  struct Case {
    const char* program;
    const char* path;
  } cases[] = {
      {"C:\\TOOLS\\LISTER.EXE", "C:\\TOOLS\\$tovim.qk$"},
      {"C:\\LISTER.EXE", "C:\\$tovim.qk$"},
      {"", "\\$tovim.qk$"},
      {"D:\\A\\B\\QXREF", "D:\\A\\B\\$tovim.qk$"},
  };
  for (const auto& c : cases) EXPECT_EQ(setupFilePathFor(c.program), c.path) << c.program;
}

TEST(PrinterSetup, PreparesThePrinterFromTheProgramsSetupFile) {
  platform::testing::TestHost host;
  session::Session ctx(host);
  SetupState settings;
  output::OutputState output;
  host.dosFake.program = "C:\\TOOLS\\QXREF.EXE";
  // Twelve values: two header, six settings, four trailer. The x entries show that the header and
  // trailer are counted but not compared with anything.
  host.dosFake.put("C:\\TOOLS\\$tovim.qk$",
                   "x\r\nx\r\nlpt2:\r\n 88\r\n 80\r\n 8\r\n 6\r\n\f\r\nx\r\nx\r\nx\r\nx\r\n");
  // The first Enter accepts the menu, the second dismisses the top-of-form notice.
  host.type("\r\r");
  host.console().locate(5, 1);
  host.console().print("SOURCE NAME");
  runPrinterSetup(ctx, settings, output, setupFilePathFor(host.dosFake.programPath()));
  EXPECT_EQ(settings.printerDevice, "lpt2:");
  // The stored length 88 less 6.
  EXPECT_EQ(output.page.printableLines, 82);
  EXPECT_EQ(host.dosFake.file("LPT2:"), "\x11\r");
  EXPECT_FALSE(host.console().visibleContains("SOURCE NAME"));  // the screen is cleared
}

}  // namespace
}  // namespace qx::setup
