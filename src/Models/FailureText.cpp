/*
 * Turns the exception currently being handled into text for the user. It rethrows that exception
 * and catches each of the project's error types in turn, returning the description the caught
 * error carries.
 */
#include "Models/FailureText.h"

#include "Models/Contracts/ContractCoding.h"
#include "Services/LocalArchive.h"
#include "Services/ProductionExport.h"
#include "Services/ServiceError.h"
#include "Services/TransferError.h"
#include "Text/DescribedError.h"
#include "Text/SystemReason.h"

#include <exception>

namespace Zozodadi {

namespace {

const QString unexpected = QStringLiteral("Erro inesperado.");

} // namespace

QString failureText()
{
    try {
        // A bare throw rethrows the exception in flight. With none being handled it calls
        // std::terminate, which is why this must only be called inside a catch block.
        throw;
    } catch (const DescribedError& error) {
        return error.description();
    } catch (const ServiceError& error) {
        return error.description();
    } catch (const TransferError& error) {
        return error.description();
    } catch (const ArchiveError& error) {
        return error.description();
    } catch (const ExportError& error) {
        return error.description();
    } catch (const ContractCoding::DecodingError& error) {
        return error.description();
    } catch (const ContractCoding::EncodingError& error) {
        return error.description();
    } catch (const std::exception& error) {
        // Only a standard exception's English text reaches the log; the user always reads the
        // fixed text.
        SystemReason::note(QStringLiteral("falha"), QString::fromUtf8(error.what()));
        return unexpected;
    } catch (...) {
        return unexpected;
    }
}

} // namespace Zozodadi
