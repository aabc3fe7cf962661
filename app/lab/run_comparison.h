#pragma once

#include <iosfwd>
#include <vector>

#include "app/lab/confidence.h"
#include "app/lab/lab_run.h"

namespace gunrush::lab {

// How one level played in a variant B against a variant A; every difference is B minus A.
struct LevelComparison {
  int level = 1;  // as players see it
  ProportionEstimate winsA;
  ProportionEstimate winsB;
  Difference wins;
  MeanEstimate secondsA;
  MeanEstimate secondsB;
  Difference seconds;
  MeanEstimate killsA;
  MeanEstimate killsB;
  Difference kills;
};

// Every level that either run played, in order.
std::vector<LevelComparison> CompareRuns(const LabRun& a, const LabRun& b);

// What a run was: its label (when it has one), matches, seed, skill, input and content.
std::string DescribeRun(const LabRun& run);

void PrintComparison(std::ostream& out, const LabRun& a, const LabRun& b,
                     const std::vector<LevelComparison>& levels);

}  // namespace gunrush::lab
