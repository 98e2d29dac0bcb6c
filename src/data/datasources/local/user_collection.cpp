#include "data/datasources/local/user_collection.h"

#include "data/datasources/local/collection_impl.h"

void CollectionSchema<UserModel>::bind(QSqlQuery& q, const UserModel& m)
{
    sql::bind(q, sql::dateValue(m.created));
    sql::bind(q, m.email);
    sql::bind(q, m.id);
    sql::bind(q, m.inviteCode);
    sql::bind(q, m.regisetrPlatform);
    sql::bind(q, QString()); // the token lives only in memory and the credential store
    sql::bind(q, sql::dateValue(m.updated));
    sql::bind(q, m.username);
}

UserModel CollectionSchema<UserModel>::read(const sql::Row& q)
{
    UserModel m;
    m.localKey = sql::integer(q, 0);
    m.created = sql::date(q, 1);
    m.email = sql::text(q, 2);
    m.id = sql::text(q, 3);
    m.inviteCode = sql::text(q, 4);
    m.regisetrPlatform = sql::text(q, 5);
    m.token = sql::text(q, 6);
    m.updated = sql::date(q, 7);
    m.username = sql::text(q, 8);
    return m;
}

template class Collection<UserModel>;
