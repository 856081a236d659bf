// A host with names of its own that the library once defined as well: every
// C++ name the static library defined before its internals moved into their
// namespaces (its symbols as nm listed them), and the platform's firewall
// GUIDs, instantiated as a host that drives the firewall itself does. Linked
// with the whole library (as a host that builds it into a DLL of its own
// links it), any name the library still shares with a host is a duplicate
// and the link fails.

#include <windows.h>
#include <initguid.h>
#include <netfw.h>

#include <cstdio>

#include "exclhost.h"

// Each name as its own object, under the symbol's own spelling.
#define EXCLHOST_TEST_TAKE(n, pszSymbol)                                                                              \
    extern const char g_bTaken##n __asm__(pszSymbol);                                                                \
    const char g_bTaken##n = 1;

EXCLHOST_TEST_TAKE(0, "_ZN12RecordFolder19kSecurityDescriptorE")
EXCLHOST_TEST_TAKE(1, "_ZN17AdapterRecordText10kFirstLineE")
EXCLHOST_TEST_TAKE(2, "kProfileWalkOrder")
EXCLHOST_TEST_TAKE(3, "_Z10PackPolicyRK15CPolicySnapshotPP15EXCLHOST_POLICY")
EXCLHOST_TEST_TAKE(4, "_Z11OneLineTextB5cxx11PKwy")
EXCLHOST_TEST_TAKE(5, "_Z11SetLockPathRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(6, "_Z12StartProgramRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPKwS6_P14CUniqueHandleTI17CNullHandleTraitsEPm")
EXCLHOST_TEST_TAKE(7, "_Z15FreePolicyBlockP15EXCLHOST_POLICY")
EXCLHOST_TEST_TAKE(8, "_Z18ReadPolicySnapshotmP15CPolicySnapshot")
EXCLHOST_TEST_TAKE(9, "_Z19StartProgramHoldingRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPKwS6_PvP14CUniqueHandleTI17CNullHandleTraitsEPm")
EXCLHOST_TEST_TAKE(10, "_Z6RunSetPKwS0_bRK14CSetParametersP11CSetOutputsP10CSetReport")
EXCLHOST_TEST_TAKE(11, "_ZN11Connections4ListEPSt6vectorI11CConnectionSaIS1_EEm")
EXCLHOST_TEST_TAKE(12, "_ZN11Connections8TypeWordB5cxx11Em")
EXCLHOST_TEST_TAKE(13, "_ZN11ProgramPath4FullEPKwPNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(14, "_ZN11ProgramPath8FolderOfERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(15, "_ZN11ProgramPath9CanonicalERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(16, "_ZN12RecordFolder11IsProtectedEPvS0_")
EXCLHOST_TEST_TAKE(17, "_ZN12RecordFolder14CheckProtectedERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(18, "_ZN12RecordFolder3GetEPNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(19, "_ZN13AdapterRecord11CRecordLock10AcquireForERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEm")
EXCLHOST_TEST_TAKE(20, "_ZN13AdapterRecord11CRecordLock7AcquireEm")
EXCLHOST_TEST_TAKE(21, "_ZN13AdapterRecord15SetSaveStepHookEPFvNS_9ESaveStepEE")
EXCLHOST_TEST_TAKE(22, "_ZN13AdapterRecord4LoadERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPSt6vectorI14CAdapterRecordSaIS9_EE")
EXCLHOST_TEST_TAKE(23, "_ZN13AdapterRecord4PathEPNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(24, "_ZN13AdapterRecord4SaveERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERKSt6vectorI14CAdapterRecordSaIS9_EE")
EXCLHOST_TEST_TAKE(25, "_ZN13AdapterRecord8LockPathERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(26, "_ZN13CQuerySession11StartServerERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPm")
EXCLHOST_TEST_TAKE(27, "_ZN13CQuerySession16EndStartedServerEv")
EXCLHOST_TEST_TAKE(28, "_ZN13CQuerySession4OpenEPKwPm")
EXCLHOST_TEST_TAKE(29, "_ZN13CQuerySession5CloseEv")
EXCLHOST_TEST_TAKE(30, "_ZN13CQuerySession5QueryEPKwPlPi")
EXCLHOST_TEST_TAKE(31, "_ZN13CQuerySession7ConnectERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEP15CQueryStartLockPm")
EXCLHOST_TEST_TAKE(32, "_ZN13CQuerySession8ExchangeEPhS0_m")
EXCLHOST_TEST_TAKE(33, "_ZN13CQuerySession8TransferEbPhmyPm")
EXCLHOST_TEST_TAKE(34, "_ZN13ExclusionList10CheckShapeERK10tagVARIANT")
EXCLHOST_TEST_TAKE(35, "_ZN13ExclusionList10NameEqualsEPKwyS1_yPb")
EXCLHOST_TEST_TAKE(36, "_ZN13ExclusionList11EntryEqualsERK10tagVARIANTPw")
EXCLHOST_TEST_TAKE(37, "_ZN13ExclusionList12BuildWithoutERK10tagVARIANTPwPP12tagSAFEARRAY")
EXCLHOST_TEST_TAKE(38, "_ZN13ExclusionList8ContainsERK10tagVARIANTPwPb")
EXCLHOST_TEST_TAKE(39, "_ZN13ExclusionList9BuildWithERK10tagVARIANTPwPP12tagSAFEARRAY")
EXCLHOST_TEST_TAKE(40, "_ZN13ExclusionList9GetBoundsEP12tagSAFEARRAYPNS_7CBoundsE")
EXCLHOST_TEST_TAKE(41, "_ZN13ReconcilePlan12RecordsAfterERKSt6vectorI14CReconcileStepSaIS1_EEyRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(42, "_ZN13ReconcilePlan4MakeERKSt6vectorI14CAdapterRecordSaIS1_EERKS0_I11CAdapterNowSaIS6_EEPS0_I14CReconcileStepSaISB_EE")
EXCLHOST_TEST_TAKE(43, "_ZN14CAdapterRecordD1Ev")
EXCLHOST_TEST_TAKE(44, "_ZN14NameFileWriter5WriteERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERKNS1_IcS2_IcESaIcEEEPm")
EXCLHOST_TEST_TAKE(45, "_ZN14NameFileWriter6PathInERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE")
EXCLHOST_TEST_TAKE(46, "_ZN14ServerIdentity5CheckEPvRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEP15CServerIdentityPm")
EXCLHOST_TEST_TAKE(47, "_ZN15CQueryStartLock7AcquireEmPm")
EXCLHOST_TEST_TAKE(48, "_ZN15CQueryStartLock7ReleaseEv")
EXCLHOST_TEST_TAKE(49, "_ZN15ConnectionMatch4FindERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEERKSt6vectorI11CConnectionSaIS9_EEP16CConnectionMatch")
EXCLHOST_TEST_TAKE(50, "_ZN15ProgramIdentity16CheckQueryServerERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEPm")
EXCLHOST_TEST_TAKE(51, "_ZN17AdapterRecordText5ParseERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPSt6vectorI14CAdapterRecordSaIS9_EEPNS1_IwS2_IwESaIwEEE")
EXCLHOST_TEST_TAKE(52, "_ZN17AdapterRecordText6FormatERKSt6vectorI14CAdapterRecordSaIS1_EEPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEPNS7_IwS8_IwESaIwEEE")
EXCLHOST_TEST_TAKE(53, "_ZN8CSetLock7AcquireERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEmPm")
EXCLHOST_TEST_TAKE(54, "_ZN9ErrorInfo3GetEP19EXCLHOST_ERROR_INFO")
EXCLHOST_TEST_TAKE(55, "_ZN9ErrorInfo6RecordElmmPKw")
EXCLHOST_TEST_TAKE(56, "_ZN9ErrorInfo6UnloadEv")
EXCLHOST_TEST_TAKE(57, "_ZN9NameRules6ForSetEPKwPNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")
EXCLHOST_TEST_TAKE(58, "_ZN9NameRules8ForQueryEPKwPy")
EXCLHOST_TEST_TAKE(59, "_ZN9SetReport11MarkUnknownElP10CSetReport")
EXCLHOST_TEST_TAKE(60, "_ZN9SetReport7CompareERKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEEblRK15CPolicySnapshotlPS9_P10CSetReport")

int wmain()
{
    // A use of the library and of the host's own GUIDs, so that both are there.
    std::printf("%lx %lx\n", ExclHostGetVersion(), CLSID_NetFwPolicy2.Data1);
    return 0;
}
