# The MSI's identity, one place for the script that makes it and the tests.
# The UpgradeCode never changes: it is what ties every version of the product
# together for upgrades and for the fleet tools' detection rules. The rest is
# derived from it by name (SHA-1 UUIDs), so that a rebuild gives the same codes.
set(EXCLFW_MSI_UPGRADE_CODE F83EE894-BB0C-4C83-82A1-391571565280)
set(EXCLFW_MSI_PRODUCT_NAME "exclfw firewall exclusion tools")
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/Publisher.cmake)
set(EXCLFW_MSI_MANUFACTURER "${EXCLFW_PUBLISHER}")
set(EXCLFW_MSI_FOLDER "exclfw")
# The Event Log source the programs write under (Application log), and where
# the MSI records the folder it installed to (64-bit view).
set(EXCLFW_MSI_EVENT_SOURCE_KEY "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\exclfw")
set(EXCLFW_MSI_SETUP_KEY "SOFTWARE\\exclfw\\Setup")

# Sets EXCLFW_MSI_PRODUCT_CODE for a version: one ProductCode per version.
macro(exclfw_msi_codes version)
  string(UUID EXCLFW_MSI_PRODUCT_CODE NAMESPACE ${EXCLFW_MSI_UPGRADE_CODE}
         NAME "product ${version}" TYPE SHA1 UPPER)
endmacro()

# A component keeps its GUID for as long as its path stays, across versions.
function(exclfw_msi_component_guid out path)
  string(UUID _guid NAMESPACE ${EXCLFW_MSI_UPGRADE_CODE} NAME "component ${path}" TYPE SHA1 UPPER)
  set(${out} ${_guid} PARENT_SCOPE)
endfunction()
