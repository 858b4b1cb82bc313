// The editor's benchmarks on the Qt host (offscreen), registered only when
// asked for: they open big loop files and take minutes on a slow host.
#pragma once

namespace vorn::bench {

void RegisterEditorQt();

}  // namespace vorn::bench
