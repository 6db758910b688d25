// The instance changes that game code makes during a stage and the step applies
// after it: object changes, depth changes, (de)activations. Each list holds an
// instance at most once.
#pragma once

#include "core/PtrList.h"

struct CLiveInstance;

extern List<CLiveInstance> ObjectChangeList;
extern List<CLiveInstance> DepthChangeList;
extern List<CLiveInstance> ActivationList;
