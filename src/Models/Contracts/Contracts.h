#pragma once

// Every record of the service's JSON interface and their coding.

#include "Models/Contracts/AccountVoice.h"
#include "Models/Contracts/ContractCoding.h"
#include "Models/Contracts/Conversation.h"
#include "Models/Contracts/Job.h"
#include "Models/Contracts/MissionCreate.h"
#include "Models/Contracts/Notebook.h"
#include "Models/Contracts/Production.h"
#include "Models/Contracts/ProductionDeck.h"
#include "Models/Contracts/Source.h"
#include "Models/Contracts/Voice.h"

namespace Zozodadi {

} // namespace Zozodadi
