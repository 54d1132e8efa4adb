-- The month close: what was filed for each CNPJ group and kind of reversal, so that a later
-- check can tell whether the month changed since, and which documents made it change. The
-- close writes them on its own connection, as the application role, in one transaction
-- with the folder it leaves; a close made again (--refazer) replaces its groups' rows.
--
-- estorno_fechamento: one row per close of a month (ano, mes), with the folder written, the
-- user and the time. estorno_fechamento_grupo: per group (its lowest company code and the
-- trimmed CNPJ, empty for a company of its own) and kind (CONSUMO or CREDITO), the month's
-- synthetic figure, the number of analytic rows and the SHA-256 of those rows in canonical
-- form (the server's text of each column, tab between columns, \N for null, LF after each
-- row, in the report's order). estorno_fechamento_documento: per group, kind and document
-- (ID_NOTA_FISCAL with its number, kind and series: an incoming and an outgoing document may
-- share an id), its part of the month (the ICMS of its lines for own consumption, their
-- ICMS to reverse for the credit reversal), its rows and the SHA-256 of its own rows in the
-- same form without the month's figures that every line repeats (credit, factor, ICMS to
-- reverse, ...), so that a late change names the documents it touched.
CREATE TABLE brexo_fis.estorno_fechamento (
    id_fechamento bigserial     PRIMARY KEY,
    ano           integer       NOT NULL CHECK (ano BETWEEN 1 AND 9999),
    mes           integer       NOT NULL CHECK (mes BETWEEN 1 AND 12),
    pasta         varchar(4000) NOT NULL,
    usuario       name          NOT NULL DEFAULT session_user,
    fechado_em    timestamp(0)  NOT NULL DEFAULT LOCALTIMESTAMP(0)
);

CREATE TABLE brexo_fis.estorno_fechamento_grupo (
    id_fechamento  bigint        NOT NULL
                   REFERENCES brexo_fis.estorno_fechamento ON DELETE CASCADE,
    codigo_empresa numeric(6)    NOT NULL,
    cnpj           varchar(20)   NOT NULL,
    empresas       varchar(4000) NOT NULL,
    tipo           varchar(7)    NOT NULL CHECK (tipo IN ('CONSUMO', 'CREDITO')),
    valor          numeric       NOT NULL,
    linhas         bigint        NOT NULL CHECK (linhas >= 0),
    sha256         char(64)      NOT NULL,
    usuario        name          NOT NULL DEFAULT session_user,
    fechado_em     timestamp(0)  NOT NULL DEFAULT LOCALTIMESTAMP(0),
    PRIMARY KEY (id_fechamento, codigo_empresa, tipo)
);
CREATE INDEX estorno_fechamento_grupo_empresa_idx
    ON brexo_fis.estorno_fechamento_grupo (codigo_empresa, tipo);

CREATE TABLE brexo_fis.estorno_fechamento_documento (
    id_fechamento  bigint       NOT NULL,
    codigo_empresa numeric(6)   NOT NULL,
    tipo           varchar(7)   NOT NULL,
    id_nota_fiscal numeric      NOT NULL,
    documento      varchar(60)  NOT NULL,
    especie        varchar(60)  NOT NULL,
    serie          varchar(60)  NOT NULL,
    parte          numeric      NOT NULL,
    linhas         bigint       NOT NULL,
    sha256         char(64)     NOT NULL,
    PRIMARY KEY (id_fechamento, codigo_empresa, tipo, id_nota_fiscal, documento, especie, serie),
    FOREIGN KEY (id_fechamento, codigo_empresa, tipo)
        REFERENCES brexo_fis.estorno_fechamento_grupo ON DELETE CASCADE
);

-- The close records and replaces through the application role; nothing else changes them.
GRANT SELECT, INSERT, DELETE ON brexo_fis.estorno_fechamento, brexo_fis.estorno_fechamento_grupo,
    brexo_fis.estorno_fechamento_documento TO brexo_user;
GRANT USAGE ON SEQUENCE brexo_fis.estorno_fechamento_id_fechamento_seq TO brexo_user;
