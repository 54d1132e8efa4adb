-- Host database: schemas, session objects, companies, rights, errors, inconsistencies.
-- Loaded once into a new database, in file-name order, by load_host_db in scripts/lib.sh.

CREATE SCHEMA IF NOT EXISTS brexo;
CREATE SCHEMA IF NOT EXISTS brexo_fis;
CREATE SCHEMA IF NOT EXISTS brexo_mat;
CREATE SCHEMA IF NOT EXISTS brexo_ven;
-- Packages become schemas of their own.
CREATE SCHEMA IF NOT EXISTS pkg_brexo;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- The application role, enabled by brexo.set_role_brexo_user for a backend that proved its
-- password, and the login the host program uses. Roles are cluster-wide, so create them
-- only once. The login inherits nothing: until its backend enables the role it has only
-- what is granted to it by name (reading the rights tables). A hand-typed SET ROLE
-- brexo_user gets the role's grants, but the host's data rows stay hidden from a backend
-- that did not prove the password (brexo.papel_provado, row-level security in
-- 99_grants.sql).
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'brexo_user') THEN
        CREATE ROLE brexo_user NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'brexo_app') THEN
        CREATE ROLE brexo_app LOGIN;
    END IF;
END
$$;
ALTER ROLE brexo_app NOINHERIT;
GRANT brexo_user TO brexo_app;

-- The keyed hash of the role proof. In a schema of its own that only the definer-rights
-- functions below use.
CREATE SCHEMA IF NOT EXISTS brexo_cripto;
REVOKE ALL ON SCHEMA brexo_cripto FROM PUBLIC;
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA brexo_cripto;

-- One-row row sources.
CREATE OR REPLACE VIEW brexo.dual AS SELECT 'X'::varchar(1) AS dummy;
CREATE OR REPLACE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;

-- Rows that belong to one session (hand-over rows, recorded inconsistencies) are kept per
-- backend: its process id, and its start time, because the system hands a process id out
-- again once its backend has ended. Only a superuser may read another backend's start
-- time, hence the definer's rights.
CREATE OR REPLACE FUNCTION brexo.inicio_backend() RETURNS timestamptz
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT a.backend_start FROM pg_stat_get_activity(pg_backend_pid()) AS a
$$;

-- Hand-over rows the host writes before it calls DBSync. Many host programs share the
-- database, so each backend sees and deletes only the rows it wrote itself, through the
-- view that keeps the table's old name.
CREATE TABLE brexo.brexo_session_backend (
    id        bigserial PRIMARY KEY,
    pid       integer      NOT NULL DEFAULT pg_backend_pid(),
    inicio    timestamptz  NOT NULL DEFAULT brexo.inicio_backend(),
    name      varchar(100) NOT NULL,
    c_value   varchar(4000),
    n_value   numeric,
    criado_em timestamp(0) NOT NULL DEFAULT LOCALTIMESTAMP(0)
);
CREATE INDEX brexo_session_backend_idx
    ON brexo.brexo_session_backend (pid, inicio, name varchar_pattern_ops);

CREATE OR REPLACE VIEW brexo.brexo_session WITH (security_barrier) AS
SELECT id, name, c_value, n_value, criado_em
  FROM brexo.brexo_session_backend
 WHERE pid = pg_backend_pid()
   AND inicio = brexo.inicio_backend();

-- Companies.
CREATE TABLE brexo_fis.empresa (
    codigo_empresa numeric(6) PRIMARY KEY,
    razao_social   varchar(100) NOT NULL,
    cgc            varchar(20),
    logotipo       bytea
);
CREATE INDEX empresa_cgc_idx ON brexo_fis.empresa (TRIM(cgc));

-- Current company of the session (package state).
CREATE OR REPLACE FUNCTION pkg_brexo.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT NULLIF(current_setting('brexo.empresa', true), '')::numeric
$$;

-- Functions rather than procedures: a prepared statement can SELECT them with parameters.
CREATE OR REPLACE FUNCTION pkg_brexo.set_empresa(p_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('brexo.empresa', COALESCE(p_empresa::text, ''), false);
END
$$;

-- National-language settings of a session: dates as text are day/month/year.
CREATE OR REPLACE FUNCTION brexo.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$;

-- Which companies each login may see.
CREATE TABLE brexo.usuario_empresa (
    usuario        name    NOT NULL,
    codigo_empresa numeric(6) NOT NULL REFERENCES brexo_fis.empresa ON DELETE CASCADE,
    PRIMARY KEY (usuario, codigo_empresa)
);

CREATE OR REPLACE FUNCTION brexo.permissao_empresa(p_empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT CASE WHEN EXISTS (SELECT 1 FROM brexo.usuario_empresa ue
                              WHERE ue.usuario = session_user
                                AND ue.codigo_empresa = p_empresa)
                THEN 1 ELSE 0 END::numeric
$$;

-- Access rights of windows: (user, window component name, action).
CREATE TABLE brexo.direito_acesso (
    usuario name         NOT NULL,
    janela  varchar(100) NOT NULL,
    acao    varchar(30)  NOT NULL,
    PRIMARY KEY (usuario, janela, acao)
);

CREATE OR REPLACE FUNCTION brexo.tem_permissao(p_acao text, p_janela text) RETURNS boolean
LANGUAGE sql STABLE AS $$
    SELECT EXISTS (SELECT 1 FROM brexo.direito_acesso d
                    WHERE d.usuario = session_user
                      AND upper(d.janela) = upper(p_janela)
                      AND lower(d.acao) = lower(p_acao))
$$;

-- Role password: only its SHA-256 is stored; the value is a setting of the installation.
-- The password never travels: the client asks for a challenge (brexo.desafio_papel), a
-- random value that belongs to its backend alone, and answers with
-- HMAC-SHA-256(key = the password's SHA-256 in hex, message = the challenge) in hex. A
-- challenge is good for one right answer, for five minutes, in the backend that asked for
-- it, so an answer read in a log opens nothing. The stored hash is the key: only the
-- owner reads this table.
CREATE TABLE brexo.senha_papel (
    papel      name PRIMARY KEY,
    senha_hash text NOT NULL
);
REVOKE ALL ON brexo.senha_papel FROM PUBLIC;

-- The backend's challenge and its proof are kept in the backend's own settings, signed with
-- a secret of this database bound to the backend (process id and start time): no row is
-- written, so the proof works on a read-only standby too, and a value typed with SET or
-- copied from another backend does not verify.
CREATE TABLE brexo.segredo_servidor (
    unico   boolean PRIMARY KEY DEFAULT true CHECK (unico),
    segredo bytea   NOT NULL
);
REVOKE ALL ON brexo.segredo_servidor FROM PUBLIC;
INSERT INTO brexo.segredo_servidor (segredo) VALUES (brexo_cripto.gen_random_bytes(32));

-- PARALLEL RESTRICTED: a parallel worker is another backend (its own process id), so the
-- signature is taken in the leader alone; statements around it may still use workers.
CREATE OR REPLACE FUNCTION brexo.assinatura_backend(p_texto text) RETURNS text
LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT encode(brexo_cripto.hmac(
               convert_to(pg_backend_pid()::text || '|' ||
                          extract(epoch FROM brexo.inicio_backend())::text || '|' || p_texto,
                          'UTF8'),
               s.segredo, 'sha256'), 'hex')
      FROM brexo.segredo_servidor s
$$;
-- Whoever could sign could call himself proven.
REVOKE EXECUTE ON FUNCTION brexo.assinatura_backend(text) FROM PUBLIC;

CREATE OR REPLACE FUNCTION brexo.desafio_papel() RETURNS text
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_desafio text := encode(brexo_cripto.gen_random_bytes(32), 'hex') || '.' ||
                      floor(extract(epoch FROM clock_timestamp()))::bigint::text;
BEGIN
    PERFORM set_config('brexo.desafio_papel',
                       v_desafio || '.' || brexo.assinatura_backend('desafio|' || v_desafio),
                       false);
    RETURN v_desafio;
END
$$;

-- Spends the backend's challenge and, when the answer is right, marks the backend as one
-- that proved the role. A wrong answer raises in the caller and so keeps the challenge; the
-- next one asked for replaces it.
CREATE OR REPLACE FUNCTION brexo.confere_resposta_papel(p_papel name, p_resposta text)
RETURNS boolean
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE
    v_guardado text := COALESCE(current_setting('brexo.desafio_papel', true), '');
    v_desafio  text := split_part(v_guardado, '.', 1) || '.' || split_part(v_guardado, '.', 2);
    v_hash     text;
BEGIN
    PERFORM set_config('brexo.desafio_papel', '', false);
    IF v_guardado = ''
       OR split_part(v_guardado, '.', 3) <> brexo.assinatura_backend('desafio|' || v_desafio) THEN
        RETURN false;
    END IF;
    IF split_part(v_guardado, '.', 2)::bigint < extract(epoch FROM clock_timestamp()) - 300 THEN
        RETURN false;
    END IF;
    SELECT s.senha_hash INTO v_hash FROM brexo.senha_papel s WHERE s.papel = p_papel;
    IF v_hash IS NULL OR p_resposta IS NULL
       OR lower(p_resposta) <> encode(brexo_cripto.hmac(convert_to(v_desafio, 'UTF8'),
                                                         convert_to(v_hash, 'UTF8'), 'sha256'),
                                      'hex') THEN
        RETURN false;
    END IF;
    PERFORM set_config('brexo.papel_provado',
                       brexo.assinatura_backend('provado|' || p_papel), false);
    RETURN true;
END
$$;

-- True in a backend that proved the application role's password.
-- The policies of every table call it: PARALLEL RESTRICTED (see assinatura_backend) lets the
-- leader answer it once while workers read the rows.
CREATE OR REPLACE FUNCTION brexo.papel_provado() RETURNS boolean
LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog AS $$
    SELECT COALESCE(current_setting('brexo.papel_provado', true), '') =
           brexo.assinatura_backend('provado|brexo_user')
$$;

CREATE OR REPLACE FUNCTION brexo.set_role_brexo_user(p_resposta text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF NOT brexo.confere_resposta_papel('brexo_user', p_resposta) THEN
        RAISE EXCEPTION 'ORA-01979: senha inválida para o papel BREXO_USER'
            USING ERRCODE = '28P01';
    END IF;
    PERFORM set_config('role', 'brexo_user', false);
END
$$;

-- Readable Portuguese messages for the errors a user meets; null for anything else.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(p_erro text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    t text := lower(COALESCE(p_erro, ''));
BEGIN
    IF t LIKE '%violates foreign key constraint%' THEN
        IF t LIKE '%update or delete%' THEN
            RETURN 'Este registro não pode ser excluído ou alterado:' || chr(10) ||
                   'existem outros registros que dependem dele.';
        END IF;
        RETURN 'O registro informado não existe no cadastro relacionado.' || chr(10) ||
               'Verifique o código digitado.';
    ELSIF t LIKE '%duplicate key value violates unique constraint%' THEN
        RETURN 'Já existe um registro com estes dados.' || chr(10) ||
               'Não é permitido cadastrar o mesmo registro duas vezes.';
    ELSIF t LIKE '%violates check constraint%' THEN
        RETURN 'Um dos valores informados não é permitido.' || chr(10) ||
               'Verifique os dados e tente novamente.';
    ELSIF t LIKE '%violates not-null constraint%' THEN
        RETURN 'Um campo obrigatório não foi preenchido.';
    ELSIF t LIKE '%permission denied%' OR t LIKE '%must be owner%' THEN
        RETURN 'Você não tem permissão para executar esta operação.' || chr(10) ||
               'Procure o administrador do sistema.';
    ELSIF t LIKE '%conexão com o banco de dados foi perdida%'
       OR t LIKE '%server closed the connection%'
       OR t LIKE '%terminating connection%'
       OR t LIKE '%could not connect%'
       OR t LIKE '%connection to server%'
       OR t LIKE '%no connection to the server%'
       OR t LIKE '%database not open%' THEN
        RETURN 'A conexão com o servidor de banco de dados foi perdida.' || chr(10) ||
               'Feche o sistema e entre novamente.';
    ELSIF t LIKE '%invalid input syntax for type numeric%'
       OR t LIKE '%invalid input syntax for type integer%'
       OR t LIKE '%invalid input syntax for type bigint%'
       OR t LIKE '%invalid input syntax for type smallint%'
       OR t LIKE '%invalid input syntax for type real%'
       OR t LIKE '%invalid input syntax for type double%'
       OR t LIKE '%is out of range for type%'
       OR t LIKE '%integer out of range%'
       OR t LIKE '%int out of range%'
       OR t LIKE '%numeric field overflow%' THEN
        RETURN 'Número inválido.' || chr(10) || 'Verifique o valor digitado.';
    ELSIF t LIKE '%invalid input syntax for type date%'
       OR t LIKE '%invalid input syntax for type timestamp%'
       OR t LIKE '%date/time field value out of range%'
       OR t LIKE '%invalid value%for "dd"%'
       OR t LIKE '%invalid value%for "mm"%' THEN
        RETURN 'Data inválida.' || chr(10) || 'Informe a data no formato dd/mm/aaaa.';
    ELSIF t LIKE '%division by zero%' THEN
        RETURN 'Divisão por zero no cálculo.';
    END IF;
    -- Nothing to translate: the server's own message, without its severity word and its
    -- state code, so the user always reads what went wrong.
    RETURN NULLIF(
        btrim(regexp_replace(
                  regexp_replace(COALESCE(p_erro, ''), '^\s*(ERRO|ERROR|FATAL|PANIC):\s*', ''),
                  '\s*\([0-9A-Z]{5}\)\s*$', ''),
              E' \t\r\n'),
        '');
END
$$;

-- Accounting inconsistencies: the online-accounting run leaves them pending per session;
-- grava_inconsistencia records them, zera_inconsistencia resets the pending state.
-- The recorded ones are the session's own, as the pending ones are: a session that lists
-- and clears its inconsistencies never sees or deletes another's.
CREATE TABLE brexo_fis.inconsistencia_contabilizacao_backend (
    id             bigserial PRIMARY KEY,
    pid            integer     NOT NULL DEFAULT pg_backend_pid(),
    inicio         timestamptz NOT NULL DEFAULT brexo.inicio_backend(),
    codigo_empresa numeric(6),
    data           timestamp(0),
    chave          numeric(12),
    especie        varchar(30),
    documento      varchar(30),
    descricao_erro varchar(4000)
);
CREATE INDEX inconsistencia_contabilizacao_backend_idx
    ON brexo_fis.inconsistencia_contabilizacao_backend (pid, inicio);

CREATE OR REPLACE VIEW brexo_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
SELECT id, codigo_empresa, data, chave, especie, documento, descricao_erro
  FROM brexo_fis.inconsistencia_contabilizacao_backend
 WHERE pid = pg_backend_pid()
   AND inicio = brexo.inicio_backend();

CREATE UNLOGGED TABLE brexo_fis.inconsistencia_pendente (
    id             bigserial PRIMARY KEY,
    pid            integer NOT NULL DEFAULT pg_backend_pid(),
    codigo_empresa numeric(6),
    data           timestamp(0),
    chave          numeric(12),
    especie        varchar(30),
    documento      varchar(30),
    descricao_erro varchar(4000)
);

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.grava_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO brexo_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro)
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM brexo_fis.inconsistencia_pendente
     WHERE pid = pg_backend_pid()
     ORDER BY id;
END
$$;

CREATE OR REPLACE PROCEDURE pkg_inconsistencia_contabil.zera_inconsistencia()
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM brexo_fis.inconsistencia_pendente WHERE pid = pg_backend_pid();
END
$$;
