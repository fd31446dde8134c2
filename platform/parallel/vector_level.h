// Which vector instructions the pixel loops use: the widest the processor
// has, or fewer when held lower. Every vector form of a loop gives the same
// pixels as its plain form; tests hold the level lower to run each form the
// machine can run and compare them.
#pragma once

namespace qtx {

enum class TVectorLevel : int {
  Plain = 0,   // no vector forms
  Avx2 = 1,    // AVX2 with FMA
  Avx512 = 2,  // AVX-512 (F; the byte permutations also need VBMI and BW)
};

// The widest level this processor runs.
TVectorLevel MachineVectorLevel();
// Holds the loops at or below `level` (the machine's own level still caps
// it). Avx512, the default, lets the machine decide.
void SetVectorLevel(TVectorLevel level);

// What a loop may use now.
bool UseAvx2();
bool UseAvx512();
bool UseAvx512Bw();  // AVX-512 with the byte and word forms
bool UseAvx512Vbmi();

}  // namespace qtx
