#pragma once

#include "Distortion.h"
#include "MultimodeFilter.h"
#include "OutputStage.h"

namespace vorlane::kernels::detail
{

/** runInSeries (SerialStages.h) over the filter, the distortion (filterFirst:
    in that order, else the other way round) and the output stage, with the
    loop and the three stages' per-sample steps built for AVX2 as one
    function: the filter's tanh and coefficients and the distortion's 2x chain
    are called directly, not through the pointers. The same bits. Only where
    kernels::activePath() is Path::avx2 and distortion.usesChainKernel(). */
void serialStagesAvx2 (MultimodeFilter::Run& filter, Distortion::Run& distortion, OutputStage& output, float* left,
                       float* right, float* middleLeft, float* middleRight, int n, bool filterFirst) noexcept;

} // namespace vorlane::kernels::detail
