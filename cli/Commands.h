// The subcommands of vorn-cli. Each lives in its own file and registers
// itself on the application; its callback does the work and throws BadInput
// for input that cannot be used.
#pragma once

namespace CLI {
class App;
}

namespace vorn::cli {

void AddInfoCommand(CLI::App& app);
void AddSquaresCommand(CLI::App& app);
void AddWriteCommand(CLI::App& app);
void AddRandomCommand(CLI::App& app);
void AddRenderCommand(CLI::App& app);
void AddHuntCommand(CLI::App& app);
void AddHuntMergeCommand(CLI::App& app);
void AddPlotCommand(CLI::App& app);
void AddCornersCommand(CLI::App& app);

}  // namespace vorn::cli
