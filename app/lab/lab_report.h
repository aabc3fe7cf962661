#pragma once

#include <filesystem>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "app/lab/lab_run.h"

namespace gunrush::lab {

// The balance report: one HTML page that needs nothing else (its plots are inline SVG, it
// fetches nothing and runs no script). Per level it shows win, loss and timeout rates with 95%
// confidence bars, match-time and kill histograms, the guns the player reached and the bots'
// levels; for two runs it shows them side by side on the same scales, with the differences.
std::string ReportPage(const std::vector<LabRun>& runs);

// Each writes the page and returns the exit status: 0, or 2 with the reason on `err`.
int WriteRunReport(const nlohmann::json& summary, const std::filesystem::path& file,
                   std::ostream& err);
int WriteComparisonReport(const LabRun& a, const LabRun& b, const std::filesystem::path& file,
                          std::ostream& err);

}  // namespace gunrush::lab
