// The global leaderboard "trvscores": the request the title menu and the score
// tables make, and the reply that both take into global.dedov_name and
// global.dedov_score.
#pragma once

#include "layer/GameLayer.h"

namespace fwl {

// When Dedov is up and the user logged on: the persona name and Dedov id into
// the globals, and the download of ranks 1 to 10 into the instance's
// score_get. Answers whether the request was made.
bool RequestGlobalScores(const Unit& me);

// The asynchronous Dedov event: a reply to the instance's own request (same
// kind of id, equal within epsilon) fills the arrays from its entries; any
// other event, or entries that are not a JSON object, changes nothing.
void TakeGlobalScores(const Unit& me);

}  // namespace fwl
