# Who publishes the programs, as every place that names a maker says it: the
# version resources' CompanyName, the MSI's Manufacturer (Publisher in Apps and
# Features and in the Uninstall key) and the ZIP's vendor.
set(EXCLFW_PUBLISHER "The exclfw project")
