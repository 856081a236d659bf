// The members of the policy object that the stand-in does not offer. Each
// leaves a line in the log, so a test sees a call that should not happen.

#include "Policy.h"

#include "NetFwPolicy2Members.h"

#define EXCLFW_STANDIN_NOT_OFFERED(method, params) \
    STDMETHODIMP CPolicy::method params { return NotOffered(L"" #method); }

EXCLFW_POLICY2_NOT_OFFERED(EXCLFW_STANDIN_NOT_OFFERED)
