#pragma once

#include "client/data/sql/Rights.h"
#include "client/data/sql/Statement.h"
#include "client/data/sql/Uses.h"

// The statements of the staff, customer and supplier windows. Table names are the windows'
// own constants; IDs are numbers.
namespace lm::client::sql {

// The staff list (through pYg) of the departments in the scope, with the department's name
// and the texts of the coded columns, by code.
extern const Statement<DepartmentScope> staffList;
// The photo rows of a staff member (ID, YGID, Ext, pict, ...).
extern const Statement<qint64> staffPhotos;
// Removes the photos of a staff member.
extern const Statement<qint64> deleteStaffPhotos;
// The name (MC) of the row with this ID. Arguments: table, ID.
extern const Statement<QString, qint64> nameById;
// The suppliers (through pGys) and customers (through pKh) in use, by code, with the actual
// debt aSJJE (balance less advances); customers with their region's name aDQMC.
extern const Statement<> suppliersInUse;
extern const Statement<> customersInUse;
// Where a supplier or customer is used: the headers of the documents that name it (orders,
// goods documents, payments and receipts). One named in any of them cannot be deleted.
inline constexpr std::array kSupplierUses{
    std::pair{"CGDDZB", "GYSID"},
    std::pair{"CGSHZB", "GYSID"},
    std::pair{"CGTHZB", "GYSID"},
    std::pair{"CGFKZB", "GYSID"},
};
inline constexpr std::array kCustomerUses{
    std::pair{"XSDDZB", "KHID"},
    std::pair{"XSKDZB", "KHID"},
    std::pair{"XSTHZB", "KHID"},
    std::pair{"XSSKZB", "KHID"},
};
// Delete the supplier or customer with this ID only while nothing uses it, check and delete
// in one statement: no row affected means it stays (used, or already gone).
extern const Statement<qint64> deleteUnusedSupplier;
extern const Statement<qint64> deleteUnusedCustomer;
// A supplier's or customer's balance QMJE and actual debt aSJJE as stored. Arguments: table
// (GYS or KH), ID.
extern const Statement<QString, qint64> partnerBalance;

} // namespace lm::client::sql
