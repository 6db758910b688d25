#include "world/PendingLists.h"

List<CLiveInstance> ObjectChangeList;
List<CLiveInstance> DepthChangeList;
List<CLiveInstance> ActivationList;
